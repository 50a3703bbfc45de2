#include "core/io/image_loader.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

bool ImageFormatLoader::recognize(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const List<String>::Element *E = extensions.front(); E; E = E->next()) {
		if (E->get().nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "LoaderFlags", "FLAG_NONE", FLAG_NONE, true);
	ClassDB::bind_integer_constant(cls, "LoaderFlags", "FLAG_FORCE_LINEAR", FLAG_FORCE_LINEAR, true);
	ClassDB::bind_integer_constant(cls, "LoaderFlags", "FLAG_CONVERT_COLORS", FLAG_CONVERT_COLORS, true);
}

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags, float p_scale) {
	Error err = ERR_UNAVAILABLE;
	_vxvirtual__load_image_call(p_image, p_fileaccess, int64_t(p_flags), p_scale, err);
	return err;
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	if (_vxvirtual__get_recognized_extensions_call(extensions)) {
		for (int64_t i = 0; i < extensions.size(); i++) {
			p_extensions->push_back(extensions[i]);
		}
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_image_format_loader(this);
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_image_format_loader(this);
}

void ImageFormatLoaderExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_recognized_extensions);
	VXVIRTUAL_BIND(_load_image, "image", "fileaccess", "flags", "scale");
	ClassDB::bind_method(D_METHOD("add_format_loader"), &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method(D_METHOD("remove_format_loader"), &ImageFormatLoaderExtension::remove_format_loader);
}

// --- Registry --------------------------------------------------------------------

LocalVector<Ref<ImageFormatLoader>> &ImageLoader::loaders() {
	static LocalVector<Ref<ImageFormatLoader>> list;
	return list;
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, uint32_t p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");
	const String path = ResourceUID::ensure_path(p_file);
	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}
	const String extension = path.get_extension();
	const LocalVector<Ref<ImageFormatLoader>> &list = loaders();
	for (uint32_t i = 0; i < list.size(); i++) {
		const Ref<ImageFormatLoader> &loader = list[i];
		if (!loader->recognize(extension)) {
			continue;
		}
		const Error err = loader->load_image(p_image, f, p_flags, p_scale);
		if (err == OK) {
			return OK;
		}
		ERR_PRINT(vformat("Error loading image: '%s'.", path));
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::get_recognized_extensions(List<String> *p_extensions) {
	const LocalVector<Ref<ImageFormatLoader>> &list = loaders();
	for (uint32_t i = 0; i < list.size(); i++) {
		const Ref<ImageFormatLoader> &loader = list[i];
		loader->get_recognized_extensions(p_extensions);
	}
}

Ref<ImageFormatLoader> ImageLoader::recognize(const String &p_extension) {
	const LocalVector<Ref<ImageFormatLoader>> &list = loaders();
	for (uint32_t i = 0; i < list.size(); i++) {
		const Ref<ImageFormatLoader> &loader = list[i];
		if (loader->recognize(p_extension)) {
			return loader;
		}
	}
	return Ref<ImageFormatLoader>();
}

void ImageLoader::add_image_format_loader(Ref<ImageFormatLoader> p_loader) {
	ERR_FAIL_COND(p_loader.is_null());
	loaders().push_back(p_loader);
}

void ImageLoader::remove_image_format_loader(Ref<ImageFormatLoader> p_loader) {
	LocalVector<Ref<ImageFormatLoader>> &list = loaders();
	for (uint32_t i = 0; i < list.size(); i++) {
		if (list[i] == p_loader) {
			list.remove_at(i);
			return;
		}
	}
}

void ImageLoader::cleanup() {
	LocalVector<Ref<ImageFormatLoader>> &list = loaders();
	while (!list.is_empty()) {
		list.remove_at(0);
	}
}

// --- ".image" resource files -----------------------------------------------------

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	Error unused;
	Error &err = r_error ? *r_error : unused;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		err = ERR_CANT_OPEN;
		return Ref<Resource>();
	}
	err = ERR_FILE_UNRECOGNIZED;
	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);
	ERR_FAIL_COND_V(memcmp(header, "VXIM", 4) != 0, Ref<Resource>());

	// The name length comes from the file: it must fit in what is left.
	const uint32_t length = f->get_32();
	ERR_FAIL_COND_V(f->eof_reached() || uint64_t(length) > f->get_length() - f->get_position(), Ref<Resource>());
	Vector<uint8_t> name_bytes;
	ERR_FAIL_COND_V(name_bytes.resize(length) != OK, Ref<Resource>());
	f->get_buffer(name_bytes.ptrw(), length);
	String extension;
	extension.append_utf8((const char *)name_bytes.ptr(), length);

	Ref<ImageFormatLoader> loader = ImageLoader::recognize(extension);
	ERR_FAIL_COND_V(loader.is_null(), Ref<Resource>());

	Ref<Image> image;
	image.instantiate();
	err = loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
	if (err != OK) {
		return Ref<Resource>();
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? "Image" : String();
}
