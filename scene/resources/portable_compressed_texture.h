// PortableCompressedTexture2D: a 2D texture whose pixels travel inside the
// resource as one buffer ("_data"): a 20-byte header (mode u16, data format
// u16, pixel format u32, level count u32, width u32, height u32) then, for
// lossless and lossy modes, one length-prefixed PNG or WebP file per level,
// or for the GPU modes the raw block data of every level. Reading a buffer
// changes nothing unless it decodes whole: sizes, format and mode are taken
// only with the image. Basis Universal buffers can be neither made nor read
// (no transcoder in the build). The buffer is kept only on request.
#pragma once

#include "scene/resources/bit_map.h"
#include "scene/resources/texture.h"

class PortableCompressedTexture2D : public Texture2D {
	VXCLASS(PortableCompressedTexture2D, Texture2D);

public:
	enum CompressionMode {
		COMPRESSION_MODE_LOSSLESS,
		COMPRESSION_MODE_LOSSY,
		COMPRESSION_MODE_BASIS_UNIVERSAL,
		COMPRESSION_MODE_S3TC,
		COMPRESSION_MODE_ETC2,
		COMPRESSION_MODE_BPTC,
		COMPRESSION_MODE_ASTC,
	};
	enum DataFormat {
		DATA_FORMAT_IMAGE,
		DATA_FORMAT_RAW,
		DATA_FORMAT_PNG,
		DATA_FORMAT_WEBP,
	};

private:
	CompressionMode compression_mode = COMPRESSION_MODE_LOSSLESS;
	bool keep_compressed_buffer = false;
	Vector<uint8_t> compressed_buffer;
	Vector2 size;
	Vector2 size_override;
	bool mipmaps = false;
	Image::Format format = Image::FORMAT_L8;
	mutable RID texture;
	mutable Ref<BitMap> alpha_cache;
	bool image_stored = false;
	int basisu_uastc_level = 0;
	float basisu_rdo_quality_loss = 0.0f;

	static bool keep_all_compressed_buffers;

	// The image a buffer holds, or null (reported). Mode and format are the
	// header's raw codes, checked before use.
	static Ref<Image> _decode(const Vector<uint8_t> &p_data, uint32_t p_mode, uint32_t p_format_code, int p_levels, int p_width, int p_height);

protected:
	static void _bind_methods();

public:
	void create_from_image(const Ref<Image> &p_image, CompressionMode p_compression_mode, bool p_normal_map = false, float p_lossy_quality = 0.8f);
	void _set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> _get_data() const { return compressed_buffer; }

	Image::Format get_format() const { return format; }
	CompressionMode get_compression_mode() const { return compression_mode; }
	void set_size_override(const Vector2 &p_size);
	Vector2 get_size_override() const { return size_override; }
	void set_keep_compressed_buffer(bool p_keep);
	bool is_keeping_compressed_buffer() const { return keep_compressed_buffer; }
	void set_basisu_compressor_params(int p_uastc_level, float p_rdo_quality_loss);
	static void set_keep_all_compressed_buffers(bool p_keep) { keep_all_compressed_buffers = p_keep; }
	static bool is_keeping_all_compressed_buffers() { return keep_all_compressed_buffers; }

	int get_width() const override { return int(size.x); }
	int get_height() const override { return int(size.y); }
	bool has_alpha() const override { return format == Image::FORMAT_LA8 || format == Image::FORMAT_RGBA8; }
	bool is_pixel_opaque(int p_x, int p_y) const override;
	Ref<Image> get_image() const override;
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;

	PortableCompressedTexture2D() {}
	~PortableCompressedTexture2D() override;
};

VARIANT_ENUM_CAST(PortableCompressedTexture2D::CompressionMode);
