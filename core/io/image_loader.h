// ImageLoader: the process-wide, ordered list of image format loaders, picked
// by file extension (ignoring case); ImageFormatLoader: one decoder of an
// image file format; ImageFormatLoaderExtension: a loader written in a script
// or native extension; ResourceFormatLoaderImage: the loader of ".image"
// resource files ("VXIM", a u32 length and a format name, then the file of
// that format).
//
// Threads: the list has no lock. Loaders are added at start-up, removed at
// shutdown (or by scripts); loading only reads the list.
#pragma once

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class ImageFormatLoader : public RefCounted {
	VXCLASS(ImageFormatLoader, RefCounted);
	friend class ImageLoader;

protected:
	static void _bind_methods();

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

	// Decodes the file from its current position into the image.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	bool recognize(const String &p_extension) const;
};

class ImageFormatLoaderExtension : public ImageFormatLoader {
	VXCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

protected:
	static void _bind_methods();

	VXVIRTUAL_CONST(PackedStringArray, _get_recognized_extensions)
	VXVIRTUAL(Error, _load_image, Ref<Image>, Ref<FileAccess>, int64_t, float)

public:
	// ERR_UNAVAILABLE when no script or extension supplies _load_image.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags = FLAG_NONE, float p_scale = 1.0) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();
};

class ImageLoader {
	static LocalVector<Ref<ImageFormatLoader>> &loaders();

public:
	// Tries every loader recognising the path's extension, in order; one that
	// answers ERR_FILE_UNRECOGNIZED passes the file on to the next.
	static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(), uint32_t p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);
	static void get_recognized_extensions(List<String> *p_extensions);
	// The first loader recognising the extension, or null.
	static Ref<ImageFormatLoader> recognize(const String &p_extension);

	static void add_image_format_loader(Ref<ImageFormatLoader> p_loader);
	static void remove_image_format_loader(Ref<ImageFormatLoader> p_loader);
	static void cleanup();
};

class ResourceFormatLoaderImage : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};

VARIANT_ENUM_CAST(ImageFormatLoader::LoaderFlags);
