#include "scene/resources/portable_compressed_texture.h"

#include "core/config/project_settings.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "scene/resources/image_texture.h"
#include "servers/rendering/rendering_server.h"

bool PortableCompressedTexture2D::keep_all_compressed_buffers = false;

namespace {

const char *const MODE_NAMES[] = { "Lossless", "Lossy", "Basis Universal", "S3TC", "ETC2", "BPTC", "ASTC" };
constexpr int HEADER_SIZE = 20;

bool force_png() {
	return ProjectSettings::get_singleton() && GLOBAL_GET_CACHED(bool, "rendering/textures/lossless_compression/force_png");
}

void append_u32(Vector<uint8_t> &r_buffer, uint32_t p_value) {
	uint8_t bytes[4];
	encode_uint32(p_value, bytes);
	for (int i = 0; i < 4; i++) {
		r_buffer.push_back(bytes[i]);
	}
}

// The block-compression mode a compressed format belongs to; -1 for none.
int expected_mode(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_DXT1:
		case Image::FORMAT_DXT3:
		case Image::FORMAT_DXT5:
		case Image::FORMAT_RGTC_R:
		case Image::FORMAT_RGTC_RG:
		case Image::FORMAT_DXT5_RA_AS_RG:
			return PortableCompressedTexture2D::COMPRESSION_MODE_S3TC;
		case Image::FORMAT_BPTC_RGBA:
		case Image::FORMAT_BPTC_RGBF:
		case Image::FORMAT_BPTC_RGBFU:
			return PortableCompressedTexture2D::COMPRESSION_MODE_BPTC;
		case Image::FORMAT_ASTC_4x4:
		case Image::FORMAT_ASTC_4x4_HDR:
		case Image::FORMAT_ASTC_8x8:
		case Image::FORMAT_ASTC_8x8_HDR:
			return PortableCompressedTexture2D::COMPRESSION_MODE_ASTC;
		default:
			return Image::is_format_compressed(p_format) ? PortableCompressedTexture2D::COMPRESSION_MODE_ETC2 : -1;
	}
}

Ref<Image> decode_level_file(int p_data_format, const uint8_t *p_bytes, int p_size) {
	if (p_data_format == PortableCompressedTexture2D::DATA_FORMAT_PNG && Image::_png_lossless_unpack_func) {
		return Image::_png_lossless_unpack_func(p_bytes, p_size);
	}
	if (p_data_format == PortableCompressedTexture2D::DATA_FORMAT_WEBP && Image::_webp_mem_loader_func) {
		return Image::_webp_mem_loader_func(p_bytes, p_size);
	}
	for (ImageMemLoadFunc loader : { Image::_png_mem_loader_func, Image::_jpg_mem_loader_func, Image::_webp_mem_loader_func }) {
		if (loader) {
			Ref<Image> img = loader(p_bytes, p_size);
			if (img.is_valid() && !img->is_empty()) {
				return img;
			}
		}
	}
	return Ref<Image>();
}

} // namespace

Ref<Image> PortableCompressedTexture2D::_decode(const Vector<uint8_t> &p_data, uint32_t p_mode, uint32_t p_format_code, int p_levels, int p_width, int p_height) {
	const uint8_t *data = p_data.ptr();
	int64_t data_size = p_data.size() - HEADER_SIZE;
	const uint8_t *cursor = data + HEADER_SIZE;
	ERR_FAIL_COND_V_MSG(p_format_code >= Image::FORMAT_MAX || p_width <= 0 || p_height <= 0 || p_width > Image::MAX_WIDTH || p_height > Image::MAX_HEIGHT, Ref<Image>(), "Portable compressed texture has an invalid format or size.");
	const Image::Format p_format = Image::Format(p_format_code);
	switch (p_mode) {
		case COMPRESSION_MODE_LOSSLESS:
		case COMPRESSION_MODE_LOSSY: {
			const int data_format = decode_uint16(data + 2);
			ERR_FAIL_COND_V(data_format == DATA_FORMAT_RAW || data_format > DATA_FORMAT_WEBP, Ref<Image>());
			ERR_FAIL_COND_V_MSG(p_levels < 1 || uint32_t(p_levels) > nearest_shift(uint32_t(MAX(p_width, p_height))), Ref<Image>(), "Portable compressed texture has more levels than its size allows.");
			Vector<uint8_t> joined;
			for (int i = 0; i < p_levels; i++) {
				ERR_FAIL_COND_V(data_size < 4, Ref<Image>());
				const uint32_t mipsize = decode_uint32(cursor);
				data_size -= 4;
				cursor += 4;
				ERR_FAIL_COND_V(mipsize > data_size, Ref<Image>());
				Ref<Image> img = decode_level_file(data_format, cursor, int(mipsize));
				ERR_FAIL_COND_V(img.is_null() || img->is_empty(), Ref<Image>());
				if (img->get_format() != p_format) {
					img->convert(p_format);
				}
				joined.append_array(img->get_data());
				cursor += mipsize;
				data_size -= mipsize;
			}
			ERR_FAIL_COND_V_MSG(joined.size() != Image::get_image_data_size(p_width, p_height, p_format, p_levels > 1), Ref<Image>(), "Portable compressed texture levels do not make up its image.");
			return Image::create_from_data(p_width, p_height, p_levels > 1, p_format, joined);
		}
		case COMPRESSION_MODE_BASIS_UNIVERSAL:
			ERR_FAIL_V_MSG(Ref<Image>(), "Parameter \"Image::basis_universal_unpacker_ptr\" is null.");
		case COMPRESSION_MODE_S3TC:
		case COMPRESSION_MODE_ETC2:
		case COMPRESSION_MODE_BPTC:
		case COMPRESSION_MODE_ASTC: {
			ERR_FAIL_COND_V_MSG(data_size != Image::get_image_data_size(p_width, p_height, p_format, p_levels > 1), Ref<Image>(), "Portable compressed texture data does not match its size.");
			Vector<uint8_t> raw;
			raw.resize(data_size);
			memcpy(raw.ptrw(), cursor, data_size);
			return Image::create_from_data(p_width, p_height, p_levels > 1, p_format, raw);
		}
		default:
			return Ref<Image>();
	}
}

void PortableCompressedTexture2D::_set_data(const Vector<uint8_t> &p_data) {
	if (p_data.is_empty()) {
		return;
	}
	const int64_t data_size = p_data.size();
	ERR_FAIL_COND(data_size < 20);
	const uint8_t *data = p_data.ptr();
	const uint32_t new_mode = decode_uint16(data);
	const uint32_t levels = decode_uint32(data + 8);
	const int new_width = int(decode_uint32(data + 12));
	const int new_height = int(decode_uint32(data + 16));

	const Ref<Image> image = _decode(p_data, new_mode, decode_uint32(data + 4), int(MIN(levels, uint32_t(INT32_MAX))), new_width, new_height);
	ERR_FAIL_COND(image.is_null());

	compression_mode = CompressionMode(new_mode);
	format = image->get_format();
	size = Vector2(real_t(new_width), real_t(new_height));
	mipmaps = levels > 1;
	texture_rid::take(texture, RenderingServer::get_singleton()->texture_2d_create(image));
	image_stored = true;
	set_size_override(size);
	alpha_cache.unref();
	if (keep_all_compressed_buffers || keep_compressed_buffer) {
		compressed_buffer = p_data;
	} else {
		compressed_buffer.clear();
	}
}

void PortableCompressedTexture2D::create_from_image(const Ref<Image> &p_image, CompressionMode p_compression_mode, bool p_normal_map, float p_lossy_quality) {
	(void)p_normal_map;
	ERR_FAIL_COND(p_image.is_null() || p_image->is_empty());
	Vector<uint8_t> buffer;
	buffer.resize(HEADER_SIZE);
	uint8_t *header = buffer.ptrw();
	encode_uint16(p_compression_mode, header);
	encode_uint16(DATA_FORMAT_IMAGE, header + 2);
	encode_uint32(p_image->get_format(), header + 4);
	encode_uint32(p_image->get_mipmap_count() + 1, header + 8);
	encode_uint32(p_image->get_width(), header + 12);
	encode_uint32(p_image->get_height(), header + 16);

	switch (p_compression_mode) {
		case COMPRESSION_MODE_LOSSLESS:
		case COMPRESSION_MODE_LOSSY: {
			const bool lossy = p_compression_mode == COMPRESSION_MODE_LOSSY;
			const bool webp_lossless = !force_png() && Image::webp_buffer_saver && Image::_webp_mem_loader_func && p_image->get_width() <= 16383 && p_image->get_height() <= 16383;
			const bool use_webp = lossy || webp_lossless;
			// A mode whose encoder is not installed is refused.
			ERR_FAIL_COND_MSG(use_webp ? !Image::webp_buffer_saver : !Image::png_lossless_packer, vformat("No encoder for the %s compression mode.", MODE_NAMES[p_compression_mode]));
			encode_uint16(use_webp ? DATA_FORMAT_WEBP : DATA_FORMAT_PNG, buffer.ptrw() + 2);
			for (int i = 0; i <= p_image->get_mipmap_count(); i++) {
				const Ref<Image> level = i == 0 ? p_image : p_image->extract_mipmap(i);
				const Vector<uint8_t> bytes = use_webp ? Image::webp_buffer_saver(level, lossy, p_lossy_quality) : Image::png_lossless_packer(level);
				ERR_FAIL_COND_MSG(bytes.is_empty(), "Could not encode a texture level.");
				append_u32(buffer, uint32_t(bytes.size()));
				buffer.append_array(bytes);
			}
		} break;
		case COMPRESSION_MODE_BASIS_UNIVERSAL:
			ERR_FAIL_MSG("Basis Universal compression can only run in editor build.");
		case COMPRESSION_MODE_S3TC:
		case COMPRESSION_MODE_ETC2:
		case COMPRESSION_MODE_BPTC:
		case COMPRESSION_MODE_ASTC: {
			encode_uint16(DATA_FORMAT_RAW, buffer.ptrw() + 2);
			Ref<Image> copy;
			if (p_image->is_compressed()) {
				const int expected_compression_mode = expected_mode(p_image->get_format());
				ERR_FAIL_COND_MSG(expected_compression_mode != p_compression_mode, vformat("Mismatched compression mode for image format %s, expected %s, got %s.", Image::get_format_name(p_image->get_format()), MODE_NAMES[expected_compression_mode], MODE_NAMES[p_compression_mode]));
				copy = p_image;
			} else {
				copy = p_image->duplicate();
				const Image::CompressMode modes[] = { Image::COMPRESS_S3TC, Image::COMPRESS_ETC2, Image::COMPRESS_BPTC, Image::COMPRESS_ASTC };
				const Error err = copy->compress(modes[p_compression_mode - COMPRESSION_MODE_S3TC], Image::COMPRESS_SOURCE_GENERIC, Image::ASTC_FORMAT_4x4);
				ERR_FAIL_COND_MSG(err != OK || !copy->is_compressed(), vformat("No encoder for the %s compression mode.", MODE_NAMES[p_compression_mode]));
			}
			encode_uint32(copy->get_format(), buffer.ptrw() + 4);
			buffer.append_array(copy->get_data());
		} break;
		default:
			break;
	}
	_set_data(buffer);
}

void PortableCompressedTexture2D::set_size_override(const Vector2 &p_size) {
	size_override = p_size;
	RenderingServer::get_singleton()->texture_set_size_override(texture, int(p_size.x), int(p_size.y));
}

void PortableCompressedTexture2D::set_keep_compressed_buffer(bool p_keep) {
	keep_compressed_buffer = p_keep;
	if (!p_keep) {
		compressed_buffer.clear();
	}
}

void PortableCompressedTexture2D::set_basisu_compressor_params(int p_uastc_level, float p_rdo_quality_loss) {
	basisu_uastc_level = p_uastc_level;
	basisu_rdo_quality_loss = p_rdo_quality_loss;
}

bool PortableCompressedTexture2D::is_pixel_opaque(int p_x, int p_y) const {
	return texture_opacity::is_pixel_opaque(alpha_cache, this, p_x, p_y, int(size.x), int(size.y));
}

Ref<Image> PortableCompressedTexture2D::get_image() const {
	return image_stored ? RenderingServer::get_singleton()->texture_2d_get(texture) : Ref<Image>();
}

RID PortableCompressedTexture2D::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

void PortableCompressedTexture2D::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

void PortableCompressedTexture2D::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	texture_draw::draw(texture, size.x == 0 || size.y == 0, size, p_canvas_item, p_pos, p_modulate, p_transpose);
}

void PortableCompressedTexture2D::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	texture_draw::draw_rect(texture, size.x == 0 || size.y == 0, p_canvas_item, p_rect, p_tile, p_modulate, p_transpose);
}

void PortableCompressedTexture2D::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	texture_draw::draw_rect_region(texture, size.x == 0 || size.y == 0, p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

PortableCompressedTexture2D::~PortableCompressedTexture2D() {
	texture_rid::free(texture);
}

void PortableCompressedTexture2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("create_from_image", "image", "compression_mode", "normal_map", "lossy_quality"), &PortableCompressedTexture2D::create_from_image, false, 0.8f);
	ClassDB::bind_method(D_METHOD("get_format"), &PortableCompressedTexture2D::get_format);
	ClassDB::bind_method(D_METHOD("get_compression_mode"), &PortableCompressedTexture2D::get_compression_mode);
	ClassDB::bind_method(D_METHOD("set_size_override", "size"), &PortableCompressedTexture2D::set_size_override);
	ClassDB::bind_method(D_METHOD("get_size_override"), &PortableCompressedTexture2D::get_size_override);
	ClassDB::bind_method(D_METHOD("set_keep_compressed_buffer", "keep"), &PortableCompressedTexture2D::set_keep_compressed_buffer);
	ClassDB::bind_method(D_METHOD("is_keeping_compressed_buffer"), &PortableCompressedTexture2D::is_keeping_compressed_buffer);
	ClassDB::bind_method(D_METHOD("set_basisu_compressor_params", "uastc_level", "rdo_quality_loss"), &PortableCompressedTexture2D::set_basisu_compressor_params);
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &PortableCompressedTexture2D::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &PortableCompressedTexture2D::_get_data);
	ClassDB::bind_static_method(cls, D_METHOD("set_keep_all_compressed_buffers", "keep"), &PortableCompressedTexture2D::set_keep_all_compressed_buffers);
	ClassDB::bind_static_method(cls, D_METHOD("is_keeping_all_compressed_buffers"), &PortableCompressedTexture2D::is_keeping_all_compressed_buffers);

	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_BYTE_ARRAY, "_data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "size_override", PROPERTY_HINT_NONE, "suffix:px"), "set_size_override", "get_size_override");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "keep_compressed_buffer"), "set_keep_compressed_buffer", "is_keeping_compressed_buffer");

	const char *names[] = { "COMPRESSION_MODE_LOSSLESS", "COMPRESSION_MODE_LOSSY", "COMPRESSION_MODE_BASIS_UNIVERSAL", "COMPRESSION_MODE_S3TC", "COMPRESSION_MODE_ETC2", "COMPRESSION_MODE_BPTC", "COMPRESSION_MODE_ASTC" };
	for (int i = 0; i < 7; i++) {
		ClassDB::bind_integer_constant(cls, "CompressionMode", names[i], i);
	}
}
