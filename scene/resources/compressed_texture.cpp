#include "scene/resources/compressed_texture.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "scene/resources/image_texture.h"
#include "servers/rendering/rendering_server.h"

CompressedTexture2D::TextureFormatRequestCallback CompressedTexture2D::request_3d_callback = nullptr;
CompressedTexture2D::TextureFormatRequestCallback CompressedTexture2D::request_normal_callback = nullptr;
CompressedTexture2D::TextureFormatRoughnessRequestCallback CompressedTexture2D::request_roughness_callback = nullptr;

namespace {

uint64_t bytes_left(const Ref<FileAccess> &p_file) {
	const uint64_t pos = p_file->get_position();
	const uint64_t len = p_file->get_length();
	return pos < len ? len - pos : 0;
}

// Reads a 32-bit length and that many bytes; false when the file is shorter.
bool read_block(const Ref<FileAccess> &p_file, Vector<uint8_t> &r_bytes) {
	const uint32_t size = p_file->get_32();
	ERR_FAIL_COND_V_MSG(size > bytes_left(p_file), false, "Compressed texture record is truncated.");
	if (r_bytes.resize(size) != OK) {
		return false;
	}
	return size == 0 || p_file->get_buffer(r_bytes.ptrw(), size) == size;
}

Ref<Image> decode_level(CompressedTexture2D::DataFormat p_format, const Vector<uint8_t> &p_bytes) {
	if (p_format == CompressedTexture2D::DATA_FORMAT_PNG) {
		return Image::png_lossless_unpacker ? Image::png_lossless_unpacker(p_bytes) : Ref<Image>();
	}
	if (p_bytes.size() > INT32_MAX || !Image::_webp_mem_loader_func) {
		return Ref<Image>();
	}
	return Image::_webp_mem_loader_func(p_bytes.ptr(), int(p_bytes.size()));
}

Error open_texture_file(const String &p_path, Ref<FileAccess> &r_file) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Unable to open file: %s.", p_path));
	r_file = f;
	return OK;
}

// The imported file behind a resource path; empty when there is none.
String imported_file_path(const String &p_path) {
	if (!p_path.is_resource_file()) {
		return String();
	}
	const String path = ResourceLoader::imported_path(ResourceLoader::_path_remap(p_path));
	return path.is_resource_file() ? path : String();
}

template <typename T>
Ref<Resource> load_texture(const Ref<T> &p_texture, const String &p_path, Error *r_error) {
	const Error err = p_texture->load(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return p_texture;
}

// Loads the imported file behind the texture's resource path, if any.
template <typename T>
void reload_imported(T *p_texture) {
	const String path = imported_file_path(p_texture->get_path());
	if (!path.is_empty()) {
		p_texture->load(path);
	}
}

// The script face of every imported texture: load and its path.
template <typename T>
void bind_load_path() {
	ClassDB::bind_method(D_METHOD("load", "path"), &T::load);
	ClassDB::bind_method(D_METHOD("get_load_path"), &T::get_load_path);
	ClassDB::add_property(T::get_class_static(), PropertyInfo(Variant::STRING, "load_path", PROPERTY_HINT_FILE, "*.ctex"), "load", "get_load_path");
}

bool read_magic(const Ref<FileAccess> &p_file, const char *p_magic) {
	uint8_t header[4] = {};
	p_file->get_buffer(header, 4);
	return memcmp(header, p_magic, 4) == 0;
}

} // namespace

Ref<Image> CompressedTexture2D::load_image_from_file(const Ref<FileAccess> &p_file, int p_size_limit) {
	(void)p_size_limit;
	const uint32_t data_format = p_file->get_32();
	const uint32_t width = p_file->get_16();
	const uint32_t height = p_file->get_16();
	const uint32_t mipmaps = p_file->get_32();
	const uint32_t format_code = p_file->get_32();

	if (data_format > DATA_FORMAT_BASIS_UNIVERSAL) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V_MSG(format_code >= Image::FORMAT_MAX, Ref<Image>(), "Compressed texture record has an unknown pixel format.");
	const Image::Format format = Image::Format(format_code);

	if (data_format == DATA_FORMAT_BASIS_UNIVERSAL) {
		// No Basis Universal transcoder is part of the build.
		Vector<uint8_t> bytes;
		if (!read_block(p_file, bytes)) {
			return Ref<Image>();
		}
		const Ref<Image> img;
		ERR_FAIL_COND_V(img.is_null() || img->is_empty(), Ref<Image>());
		return img;
	}

	ERR_FAIL_COND_V_MSG(width == 0 || height == 0 || width > uint32_t(MAX_SIDE) || height > uint32_t(MAX_SIDE), Ref<Image>(), "Compressed texture record has an invalid size.");
	if (mipmaps == 0xFFFFFFFF) {
		return Ref<Image>();
	}

	if (data_format == DATA_FORMAT_IMAGE) {
		const int64_t size = Image::get_image_data_size(int(width), int(height), format, mipmaps != 0);
		ERR_FAIL_COND_V_MSG(size <= 0 || uint64_t(size) > bytes_left(p_file), Ref<Image>(), "Compressed texture record is truncated.");
		Vector<uint8_t> data;
		if (data.resize(size) != OK || p_file->get_buffer(data.ptrw(), uint64_t(size)) != uint64_t(size)) {
			return Ref<Image>();
		}
		return Image::create_from_data(int(width), int(height), mipmaps != 0, format, data);
	}

	// PNG or WebP: one file per level, no deeper than the full chain.
	ERR_FAIL_COND_V_MSG(mipmaps >= nearest_shift(MAX(width, height)), Ref<Image>(), "Compressed texture record has more mipmaps than its size allows.");
	Vector<Ref<Image>> levels;
	int64_t total_size = 0;
	for (uint32_t i = 0; i <= mipmaps; i++) {
		Vector<uint8_t> bytes;
		if (!read_block(p_file, bytes)) {
			return Ref<Image>();
		}
		Ref<Image> img = decode_level(DataFormat(data_format), bytes);
		ERR_FAIL_COND_V(img.is_null() || img->is_empty(), Ref<Image>());
		ERR_FAIL_COND_V(img->is_compressed() && format != img->get_format(), Ref<Image>());
		if (img->get_format() != format) {
			img->convert(format);
		}
		total_size += img->get_data().size();
		levels.push_back(img);
	}
	if (levels.size() == 1) {
		return levels[0];
	}
	Vector<uint8_t> joined;
	if (joined.resize(total_size) != OK) {
		return Ref<Image>();
	}
	uint8_t *w = joined.ptrw();
	int64_t offset = 0;
	for (int i = 0; i < levels.size(); i++) {
		const Vector<uint8_t> level = levels[i]->get_data();
		memcpy(w + offset, level.ptr(), level.size());
		offset += level.size();
	}
	// The joined chain must be exactly the chain of the record's size.
	ERR_FAIL_COND_V_MSG(total_size != Image::get_image_data_size(int(width), int(height), levels[0]->get_format(), true), Ref<Image>(), "Compressed texture mipmap levels do not make up a whole chain.");
	Ref<Image> img;
	img.instantiate();
	img->initialize_data(int(width), int(height), true, levels[0]->get_format(), joined);
	return img;
}

Error CompressedTexture2D::load_data_from_file(const Ref<FileAccess> &p_file, int &r_width, int &r_height, Ref<Image> &r_image, bool &r_request_3d, bool &r_request_normal, bool &r_request_roughness, int &r_mipmap_limit, int p_size_limit) {
	if (!read_magic(p_file, "VST2")) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed texture file is corrupt (Bad header).");
	}
	const uint32_t version = p_file->get_32();
	if (version > 1) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed texture file is too new.");
	}
	const int width = int32_t(p_file->get_32());
	const int height = int32_t(p_file->get_32());
	ERR_FAIL_COND_V_MSG(width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE, ERR_FILE_CORRUPT, "Compressed texture file has an invalid size.");
	const uint32_t flags = p_file->get_32();
	r_mipmap_limit = int32_t(p_file->get_32());
	for (int i = 0; i < 3; i++) {
		p_file->get_32();
	}
	r_width = width;
	r_height = height;
	r_request_3d = false;
	r_request_normal = false;
	r_request_roughness = false;

	r_image = load_image_from_file(p_file, (flags & FORMAT_BIT_LIMIT) ? p_size_limit : 0);
	if (r_image.is_null() || r_image->is_empty()) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

Error CompressedTexture2D::_load_data(const String &p_path, int &r_width, int &r_height, Ref<Image> &r_image, bool &r_request_3d, bool &r_request_normal, bool &r_request_roughness, int &r_mipmap_limit, int p_size_limit) {
	alpha_cache.unref();
	ERR_FAIL_COND_V(r_image.is_null(), ERR_INVALID_PARAMETER);
	Ref<FileAccess> f;
	const Error err = open_texture_file(p_path, f);
	if (err != OK) {
		return err;
	}
	return load_data_from_file(f, r_width, r_height, r_image, r_request_3d, r_request_normal, r_request_roughness, r_mipmap_limit, p_size_limit);
}

Error CompressedTexture2D::load(const String &p_path) {
	int lw = 0;
	int lh = 0;
	int mipmap_limit = 0;
	bool request_3d = false;
	bool request_normal = false;
	bool request_roughness = false;
	Ref<Image> image;
	image.instantiate();
	const Error err = _load_data(p_path, lw, lh, image, request_3d, request_normal, request_roughness, mipmap_limit);
	if (err != OK) {
		return err;
	}

	RenderingServer *rs = RenderingServer::get_singleton();
	texture_rid::take(texture, rs->texture_2d_create(image));
	if (lw || lh) {
		rs->texture_set_size_override(texture, lw, lh);
	}
	w = lw;
	h = lh;
	path_to_file = p_path;
	if (get_path().is_empty()) {
		texture_rid::set_path(texture, p_path);
	}
	notify_property_list_changed();
	emit_changed();
	return OK;
}

bool CompressedTexture2D::is_pixel_opaque(int p_x, int p_y) const {
	return texture_opacity::is_pixel_opaque(alpha_cache, this, p_x, p_y, w, h);
}

Ref<Image> CompressedTexture2D::get_image() const {
	if (!texture.is_valid()) {
		return Ref<Image>();
	}
	return RenderingServer::get_singleton()->texture_2d_get(texture);
}

RID CompressedTexture2D::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

void CompressedTexture2D::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

void CompressedTexture2D::reload_from_path() {
	reload_imported(this);
}

void CompressedTexture2D::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	texture_draw::draw(texture, (w | h) == 0, Vector2(real_t(w), real_t(h)), p_canvas_item, p_pos, p_modulate, p_transpose);
}

void CompressedTexture2D::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	texture_draw::draw_rect(texture, (w | h) == 0, p_canvas_item, p_rect, p_tile, p_modulate, p_transpose);
}

void CompressedTexture2D::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	texture_draw::draw_rect_region(texture, (w | h) == 0, p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

void CompressedTexture2D::_requested_3d(void *p_ud) {
	Ref<CompressedTexture2D> ctex(static_cast<CompressedTexture2D *>(p_ud));
	ERR_FAIL_NULL(request_3d_callback);
	request_3d_callback(ctex);
}

void CompressedTexture2D::_requested_normal(void *p_ud) {
	Ref<CompressedTexture2D> ctex(static_cast<CompressedTexture2D *>(p_ud));
	ERR_FAIL_NULL(request_normal_callback);
	request_normal_callback(ctex);
}

void CompressedTexture2D::_requested_roughness(void *p_ud, const String &p_normal_path, int p_roughness_channel) {
	Ref<CompressedTexture2D> ctex(static_cast<CompressedTexture2D *>(p_ud));
	ERR_FAIL_NULL(request_roughness_callback);
	request_roughness_callback(ctex, p_normal_path, p_roughness_channel);
}

CompressedTexture2D::~CompressedTexture2D() {
	texture_rid::free(texture);
}

void CompressedTexture2D::_bind_methods() {
	bind_load_path<CompressedTexture2D>();
}

Ref<Resource> ResourceFormatLoaderCompressedTexture2D::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	Ref<CompressedTexture2D> st;
	st.instantiate();
	return load_texture(st, p_path, r_error);
}

void ResourceFormatLoaderCompressedTexture2D::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ctex");
}

bool ResourceFormatLoaderCompressedTexture2D::handles_type(const String &p_type) const {
	return p_type == "CompressedTexture2D";
}

String ResourceFormatLoaderCompressedTexture2D::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "ctex") {
		return "CompressedTexture2D";
	}
	return "";
}

// Each image record takes at least its 16-byte header.
static constexpr uint64_t RECORD_HEADER_SIZE = 16;

Error CompressedTextureLayered::load_data_from_file(const Ref<FileAccess> &p_file, LayeredType p_layered_type, Vector<Ref<Image>> &r_images, int &r_mipmap_limit, int p_size_limit) {
	ERR_FAIL_COND_V(r_images.size() != 0, ERR_INVALID_PARAMETER);
	if (!read_magic(p_file, "VSTL")) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed texture layered file is corrupt (Bad header).");
	}
	const uint32_t version = p_file->get_32();
	if (version > 1) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed texture file is too new.");
	}
	const uint32_t layer_count = p_file->get_32();
	const uint32_t type = p_file->get_32();
	ERR_FAIL_COND_V((int)type != p_layered_type, ERR_INVALID_DATA);
	const uint32_t flags = p_file->get_32();
	r_mipmap_limit = int32_t(p_file->get_32());
	for (int i = 0; i < 3; i++) {
		p_file->get_32();
	}
	ERR_FAIL_COND_V_MSG(layer_count > bytes_left(p_file) / RECORD_HEADER_SIZE, ERR_FILE_CORRUPT, "Compressed texture layered file has more layers than it holds.");
	const int size_limit = (flags & CompressedTexture2D::FORMAT_BIT_LIMIT) ? p_size_limit : 0;
	r_images.resize(layer_count);
	for (uint32_t i = 0; i < layer_count; i++) {
		Ref<Image> image = CompressedTexture2D::load_image_from_file(p_file, size_limit);
		ERR_FAIL_COND_V(image.is_null() || image->is_empty(), ERR_CANT_OPEN);
		r_images.write[i] = image;
	}
	return OK;
}

Error CompressedTextureLayered::_load_data(const String &p_path, Vector<Ref<Image>> &r_images, int &r_mipmap_limit, int p_size_limit) {
	ERR_FAIL_COND_V(r_images.size() != 0, ERR_INVALID_PARAMETER);
	Ref<FileAccess> f;
	const Error err = open_texture_file(p_path, f);
	if (err != OK) {
		return err;
	}
	return load_data_from_file(f, layered_type, r_images, r_mipmap_limit, p_size_limit);
}

Error CompressedTextureLayered::load(const String &p_path) {
	Vector<Ref<Image>> images;
	int mipmap_limit = 0;
	const Error err = _load_data(p_path, images, mipmap_limit);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V_MSG(images.is_empty(), ERR_INVALID_DATA, "Compressed texture layered file has no layers.");

	texture_rid::take(texture, RenderingServer::get_singleton()->texture_2d_layered_create(images, RenderingServer::TextureLayeredType(layered_type)));
	w = images[0]->get_width();
	h = images[0]->get_height();
	mipmaps = images[0]->has_mipmaps();
	format = images[0]->get_format();
	layers = images.size();
	path_to_file = p_path;
	if (get_path().is_empty()) {
		texture_rid::set_path(texture, p_path);
	}
	notify_property_list_changed();
	emit_changed();
	return OK;
}

Ref<Image> CompressedTextureLayered::get_layer_data(int p_layer) const {
	if (!texture.is_valid()) {
		return Ref<Image>();
	}
	ERR_FAIL_INDEX_V(p_layer, get_layers(), Ref<Image>());
	return RenderingServer::get_singleton()->texture_2d_layer_get(texture, p_layer);
}

RID CompressedTextureLayered::get_rid() const {
	if (!texture.is_valid()) {
		texture = RenderingServer::get_singleton()->texture_2d_layered_placeholder_create(RenderingServer::TextureLayeredType(layered_type));
	}
	return texture;
}

void CompressedTextureLayered::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

void CompressedTextureLayered::reload_from_path() {
	reload_imported(this);
}

CompressedTextureLayered::~CompressedTextureLayered() {
	texture_rid::free(texture);
}

void CompressedTextureLayered::_bind_methods() {
	bind_load_path<CompressedTextureLayered>();
}

Error CompressedTexture3D::load_data_from_file(const Ref<FileAccess> &p_file, Vector<Ref<Image>> &r_data, Image::Format &r_format, int &r_width, int &r_height, int &r_depth, bool &r_mipmaps) {
	uint8_t header[4] = {};
	p_file->get_buffer(header, 4);
	ERR_FAIL_COND_V(header[0] != 'V' || header[1] != 'S' || header[2] != 'T' || header[3] != 'L', ERR_FILE_UNRECOGNIZED);
	const uint32_t version = p_file->get_32();
	if (version > 1) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Compressed texture file is too new.");
	}
	const int32_t depth = int32_t(p_file->get_32());
	for (int i = 0; i < 3; i++) {
		p_file->get_32();
	}
	const int32_t mipmap_images = int32_t(p_file->get_32());
	p_file->get_32();
	p_file->get_32();
	const int64_t records = int64_t(depth) + mipmap_images;
	ERR_FAIL_COND_V_MSG(depth < 1 || mipmap_images < 0 || uint64_t(records) > bytes_left(p_file) / RECORD_HEADER_SIZE, ERR_FILE_CORRUPT, "Compressed texture 3D file has an invalid depth or mipmap count.");
	r_depth = depth;
	r_mipmaps = mipmap_images != 0;
	r_data.clear();
	for (int64_t i = 0; i < records; i++) {
		Ref<Image> image = CompressedTexture2D::load_image_from_file(p_file, 0);
		ERR_FAIL_COND_V(image.is_null() || image->is_empty(), ERR_CANT_OPEN);
		if (i == 0) {
			r_format = image->get_format();
			r_width = image->get_width();
			r_height = image->get_height();
		}
		r_data.push_back(image);
	}
	return OK;
}

Error CompressedTexture3D::_load_data(const String &p_path, Vector<Ref<Image>> &r_data, Image::Format &r_format, int &r_width, int &r_height, int &r_depth, bool &r_mipmaps) {
	Ref<FileAccess> f;
	const Error err = open_texture_file(p_path, f);
	if (err != OK) {
		return err;
	}
	return load_data_from_file(f, r_data, r_format, r_width, r_height, r_depth, r_mipmaps);
}

Error CompressedTexture3D::load(const String &p_path) {
	Vector<Ref<Image>> data;
	Image::Format lformat = Image::FORMAT_L8;
	int lw = 0;
	int lh = 0;
	int ld = 0;
	bool lmipmaps = false;
	const Error err = _load_data(p_path, data, lformat, lw, lh, ld, lmipmaps);
	if (err != OK) {
		return err;
	}
	texture_rid::take(texture, RenderingServer::get_singleton()->texture_3d_create(lformat, lw, lh, ld, lmipmaps, data));
	format = lformat;
	w = lw;
	h = lh;
	d = ld;
	mipmaps = lmipmaps;
	path_to_file = p_path;
	if (get_path().is_empty()) {
		texture_rid::set_path(texture, p_path);
	}
	notify_property_list_changed();
	emit_changed();
	return OK;
}

Vector<Ref<Image>> CompressedTexture3D::get_data() const {
	if (!texture.is_valid()) {
		return Vector<Ref<Image>>();
	}
	return RenderingServer::get_singleton()->texture_3d_get(texture);
}

RID CompressedTexture3D::get_rid() const {
	if (!texture.is_valid()) {
		texture = RenderingServer::get_singleton()->texture_3d_placeholder_create();
	}
	return texture;
}

void CompressedTexture3D::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

void CompressedTexture3D::reload_from_path() {
	reload_imported(this);
}

CompressedTexture3D::~CompressedTexture3D() {
	texture_rid::free(texture);
}

void CompressedTexture3D::_bind_methods() {
	bind_load_path<CompressedTexture3D>();
}

Ref<Resource> ResourceFormatLoaderCompressedTextureLayered::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	const String ext = p_path.get_extension().to_lower();
	if (ext == "ctexarray") {
		Ref<CompressedTexture2DArray> t;
		t.instantiate();
		return load_texture(t, p_path, r_error);
	}
	if (ext == "ccube") {
		Ref<CompressedCubemap> t;
		t.instantiate();
		return load_texture(t, p_path, r_error);
	}
	if (ext == "ccubearray") {
		Ref<CompressedCubemapArray> t;
		t.instantiate();
		return load_texture(t, p_path, r_error);
	}
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	return Ref<Resource>();
}

void ResourceFormatLoaderCompressedTextureLayered::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ctexarray");
	p_extensions->push_back("ccube");
	p_extensions->push_back("ccubearray");
}

bool ResourceFormatLoaderCompressedTextureLayered::handles_type(const String &p_type) const {
	return p_type == "CompressedTexture2DArray" || p_type == "CompressedCubemap" || p_type == "CompressedCubemapArray";
}

String ResourceFormatLoaderCompressedTextureLayered::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "ctexarray") {
		return "CompressedTexture2DArray";
	}
	if (ext == "ccube") {
		return "CompressedCubemap";
	}
	if (ext == "ccubearray") {
		return "CompressedCubemapArray";
	}
	return "";
}

Ref<Resource> ResourceFormatLoaderCompressedTexture3D::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	Ref<CompressedTexture3D> t;
	t.instantiate();
	return load_texture(t, p_path, r_error);
}

void ResourceFormatLoaderCompressedTexture3D::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ctex3d");
}

bool ResourceFormatLoaderCompressedTexture3D::handles_type(const String &p_type) const {
	return p_type == "CompressedTexture3D";
}

String ResourceFormatLoaderCompressedTexture3D::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "ctex3d" ? "CompressedTexture3D" : "";
}
