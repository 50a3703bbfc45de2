// Imported texture files and the textures read from them.
//
// Files (little-endian, 36-byte header, then image records):
//   2D      "VST2" version width height flags mipmap-limit 3*reserved, 1 record
//   layered "VSTL" version layers type flags mipmap-limit 3*reserved, layers records
//   3D      "VSTL" version depth 3*reserved mipmap-images 2*reserved,
//           depth + mipmap-images records (base slices first)
// Versions 0 and 1 are read. A record is: data format (0 raw, 1 PNG levels,
// 2 WebP levels, 3 Basis Universal), u16 width, u16 height, u32 mipmap
// count, u32 Image::Format, then the payload: raw data of the whole chain,
// or length-prefixed level files largest first, or one length-prefixed
// Basis block.
//
// Every size comes from the file and is checked before it is used: formats
// below FORMAT_MAX, sides of at most 16384 pixels (presented sizes not
// negative), level counts no deeper than the full chain, lengths no longer
// than the bytes left. A mipmap count of 0xFFFFFFFF means no image. A
// refused record yields no image, so the file fails to load.
//
// CompressedTexture2D keeps no pixels: they live in the rendering server
// under one RID kept across reloads; the size it reports is the header's
// (block-compressed images are stored padded). Loads may run on loader
// threads: they touch only their own object and the rendering server.
#pragma once

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/texture.h"

class CompressedTexture2D : public Texture2D {
	VXCLASS(CompressedTexture2D, Texture2D);

public:
	enum DataFormat {
		DATA_FORMAT_IMAGE,
		DATA_FORMAT_PNG,
		DATA_FORMAT_WEBP,
		DATA_FORMAT_BASIS_UNIVERSAL,
	};
	// Set in the 2D and layered headers' flags: the caller's size limit
	// reaches the record reader.
	static constexpr uint32_t FORMAT_BIT_LIMIT = 1 << 22;
	// The largest side a record or header may give.
	static constexpr int MAX_SIDE = 16384;

	// Class-wide detection hooks; the run-time never sets them.
	typedef void (*TextureFormatRequestCallback)(const Ref<CompressedTexture2D> &);
	typedef void (*TextureFormatRoughnessRequestCallback)(const Ref<CompressedTexture2D> &, const String &, int);
	static TextureFormatRequestCallback request_3d_callback;
	static TextureFormatRequestCallback request_normal_callback;
	static TextureFormatRoughnessRequestCallback request_roughness_callback;

private:
	String path_to_file;
	mutable RID texture;
	int w = 0;
	int h = 0;
	mutable Ref<BitMap> alpha_cache;

	static void _requested_3d(void *p_ud);
	static void _requested_normal(void *p_ud);
	static void _requested_roughness(void *p_ud, const String &p_normal_path, int p_roughness_channel);

protected:
	static void _bind_methods();

public:
	// Reads one record at the file's position; null when it cannot be read
	// whole or decoded. p_size_limit (pixels) is not applied: no caller
	// sets one.
	static Ref<Image> load_image_from_file(const Ref<FileAccess> &p_file, int p_size_limit);
	// Reads a 2D file from an open handle into r_image (which must hold an
	// image); r_width and r_height get the presented size.
	static Error load_data_from_file(const Ref<FileAccess> &p_file, int &r_width, int &r_height, Ref<Image> &r_image, bool &r_request_3d, bool &r_request_normal, bool &r_request_roughness, int &r_mipmap_limit, int p_size_limit = 0);
	Error _load_data(const String &p_path, int &r_width, int &r_height, Ref<Image> &r_image, bool &r_request_3d, bool &r_request_normal, bool &r_request_roughness, int &r_mipmap_limit, int p_size_limit = 0);

	// Reads the file and moves its pixels into this texture's RID; on an
	// error nothing changes but the opacity cache.
	Error load(const String &p_path);
	String get_load_path() const { return path_to_file; }

	int get_width() const override { return w; }
	int get_height() const override { return h; }
	bool has_alpha() const override { return false; }
	bool is_pixel_opaque(int p_x, int p_y) const override;
	Ref<Image> get_image() const override;
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	// Reloads from the imported file of the resource's path.
	void reload_from_path() override;

	void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;

	CompressedTexture2D() {}
	~CompressedTexture2D() override;
};

class ResourceFormatLoaderCompressedTexture2D : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderCompressedTexture2D, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};

// Layered textures read from "VSTL" files of their own layered type; a file
// without layers fails to load.
class CompressedTextureLayered : public TextureLayered {
	VXCLASS(CompressedTextureLayered, TextureLayered);

	String path_to_file;
	mutable RID texture;
	Image::Format format = Image::FORMAT_L8;
	int w = 0;
	int h = 0;
	int layers = 0;
	bool mipmaps = false;
	LayeredType layered_type = LAYERED_TYPE_2D_ARRAY;

protected:
	static void _bind_methods();

public:
	// Reads a layered file from an open handle into r_images (empty on
	// entry); the file's layered type must be p_layered_type.
	static Error load_data_from_file(const Ref<FileAccess> &p_file, LayeredType p_layered_type, Vector<Ref<Image>> &r_images, int &r_mipmap_limit, int p_size_limit = 0);
	Error _load_data(const String &p_path, Vector<Ref<Image>> &r_images, int &r_mipmap_limit, int p_size_limit = 0);

	Error load(const String &p_path);
	String get_load_path() const { return path_to_file; }

	Image::Format get_format() const override { return format; }
	LayeredType get_layered_type() const override { return layered_type; }
	int get_width() const override { return w; }
	int get_height() const override { return h; }
	int get_layers() const override { return layers; }
	bool has_mipmaps() const override { return mipmaps; }
	Ref<Image> get_layer_data(int p_layer) const override;
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void reload_from_path() override;

	explicit CompressedTextureLayered(LayeredType p_type = LAYERED_TYPE_2D_ARRAY) :
			layered_type(p_type) {}
	~CompressedTextureLayered() override;
};

class CompressedTexture2DArray : public CompressedTextureLayered {
	VXCLASS(CompressedTexture2DArray, CompressedTextureLayered);

public:
	CompressedTexture2DArray() :
			CompressedTextureLayered(LAYERED_TYPE_2D_ARRAY) {}
};

class CompressedCubemap : public CompressedTextureLayered {
	VXCLASS(CompressedCubemap, CompressedTextureLayered);

public:
	CompressedCubemap() :
			CompressedTextureLayered(LAYERED_TYPE_CUBEMAP) {}
};

class CompressedCubemapArray : public CompressedTextureLayered {
	VXCLASS(CompressedCubemapArray, CompressedTextureLayered);

public:
	CompressedCubemapArray() :
			CompressedTextureLayered(LAYERED_TYPE_CUBEMAP_ARRAY) {}
};

// Volumes read from "VSTL" 3D files; a file without records fails to load.
class CompressedTexture3D : public Texture3D {
	VXCLASS(CompressedTexture3D, Texture3D);

	String path_to_file;
	mutable RID texture;
	Image::Format format = Image::FORMAT_L8;
	int w = 0;
	int h = 0;
	int d = 0;
	bool mipmaps = false;

protected:
	static void _bind_methods();

public:
	static Error load_data_from_file(const Ref<FileAccess> &p_file, Vector<Ref<Image>> &r_data, Image::Format &r_format, int &r_width, int &r_height, int &r_depth, bool &r_mipmaps);
	Error _load_data(const String &p_path, Vector<Ref<Image>> &r_data, Image::Format &r_format, int &r_width, int &r_height, int &r_depth, bool &r_mipmaps);

	Error load(const String &p_path);
	String get_load_path() const { return path_to_file; }

	Image::Format get_format() const override { return format; }
	int get_width() const override { return w; }
	int get_height() const override { return h; }
	int get_depth() const override { return d; }
	bool has_mipmaps() const override { return mipmaps; }
	Vector<Ref<Image>> get_data() const override;
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void reload_from_path() override;

	CompressedTexture3D() {}
	~CompressedTexture3D() override;
};

class ResourceFormatLoaderCompressedTextureLayered : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderCompressedTextureLayered, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};

class ResourceFormatLoaderCompressedTexture3D : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderCompressedTexture3D, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
