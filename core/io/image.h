// Image: one rectangle of pixels in one of 47 pixel formats, optionally
// followed by its full mipmap chain, all levels back to back in one
// copy-on-write byte array.
//
// Invariant: `data` is empty, or its size equals
// get_image_data_size(width, height, format, mipmaps). Every setter checks it
// and refuses (reports, leaves the image unchanged) rather than break it.
//
// Layout: level 0, then level 1 ... down to 1x1; rows top to bottom, pixels
// left to right, multi-byte components little-endian. Block-compressed
// levels are padded to whole blocks; the image code only accounts their
// sizes (the codecs live behind the compression hooks).
//
// Sections: format table and sizes (image.cpp), construction and the stored
// dictionary form (image.cpp), pixel coding and conversion
// (image_pixels.cpp). Codec hooks are static pointers set once at start-up by
// the drivers, before other threads run.
//
// Threads: no locking; one thread edits an image at a time. Images sharing
// data through copy-on-write may live on different threads.
#pragma once

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/variant/dictionary.h"
#include "core/variant/type_info.h"

class Image;

typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_png, int p_size);
typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale);
typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale);
typedef Error (*SaveDDSFunc)(const String &p_path, const Ref<Image> &p_img);
typedef Vector<uint8_t> (*SaveDDSBufferFunc)(const Ref<Image> &p_img);
typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality);
typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, bool p_lossy, float p_quality);
typedef Ref<Image> (*ImageScalableMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);

class Image : public Resource {
	VXCLASS(Image, Resource);

public:
	enum {
		MAX_WIDTH = (1 << 24),
		MAX_HEIGHT = (1 << 24),
		MAX_PIXELS = 268435456,
	};

	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_R16,
		FORMAT_RG16,
		FORMAT_RGB16,
		FORMAT_RGBA16,
		FORMAT_R16I,
		FORMAT_RG16I,
		FORMAT_RGB16I,
		FORMAT_RGBA16I,
		FORMAT_MAX
	};

	enum Slices3DCheck {
		VALIDATE_3D_OK,
		VALIDATE_3D_EMPTY_IMAGE,
		VALIDATE_3D_MISSING_IMAGES,
		VALIDATE_3D_TOO_MANY_IMAGES,
		VALIDATE_3D_SIZE_MISMATCH,
		VALIDATE_3D_FORMAT_MISMATCH,
		VALIDATE_3D_HAS_MIPMAPS,
	};

	enum Interpolation {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum UsedChannels {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum CompressSource {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
		COMPRESS_SOURCE_MAX,
	};

	enum CompressMode {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum ASTCFormat {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	enum RoughnessSource {
		ROUGHNESS_FROM_R,
		ROUGHNESS_FROM_G,
		ROUGHNESS_FROM_B,
		ROUGHNESS_FROM_A,
		ROUGHNESS_FROM_L,
	};

	enum AlphaMode {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND,
	};

	// Decoders from memory and encoders, set by the image drivers at start-up.
	static ImageMemLoadFunc _png_mem_loader_func;
	static ImageMemLoadFunc _png_lossless_unpack_func;
	static ImageMemLoadFunc _jpg_mem_loader_func;
	static ImageMemLoadFunc _webp_mem_loader_func;
	static ImageMemLoadFunc _tga_mem_loader_func;
	static ImageMemLoadFunc _bmp_mem_loader_func;
	static ImageMemLoadFunc _dds_mem_loader_func;
	static ImageMemLoadFunc _ktx_mem_loader_func;
	static ImageMemLoadFunc _exr_mem_loader_func;
	static SavePNGFunc png_file_saver;
	static SavePNGBufferFunc png_buffer_saver;
	static SaveJPGFunc jpg_file_saver;
	static SaveJPGBufferFunc jpg_buffer_saver;
	static SaveEXRFunc exr_file_saver;
	static SaveEXRBufferFunc exr_buffer_saver;
	static SaveDDSFunc dds_file_saver;
	static SaveDDSBufferFunc dds_buffer_saver;
	static SaveWebPFunc webp_file_saver;
	static SaveWebPBufferFunc webp_buffer_saver;
	static ImageScalableMemLoadFunc _svg_scalable_mem_loader_func;
	static Ref<Image> (*png_lossless_unpacker)(const Vector<uint8_t> &p_data);
	static Vector<uint8_t> (*png_lossless_packer)(const Ref<Image> &p_image);
	// Block decompressors, each converting an image in place; set by codec
	// modules, null when none is installed.
	static void (*_s3tc_decompress_func)(Image *p_image);
	static void (*_bptc_decompress_func)(Image *p_image);
	static void (*_etc1_decompress_func)(Image *p_image);
	static void (*_etc2_decompress_func)(Image *p_image);
	static void (*_astc_decompress_func)(Image *p_image);
	// Block compressors, each converting an image in place; none is
	// installed unless a codec module sets one. The GPU ones report OK
	// when they did the work.
	static void (*_image_compress_bc_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_etc1_func)(Image *p_image);
	static void (*_image_compress_etc2_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_bptc_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_astc_func)(Image *p_image, ASTCFormat p_format);
	static Error (*_image_compress_bc_gpu_func)(Image *p_image, UsedChannels p_channels);
	static Error (*_image_compress_bptc_gpu_func)(Image *p_image, UsedChannels p_channels);

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);
	// Maps bytes 0-2 of every RGB8 or RGBA8 pixel of every level.
	void _map_colour_bytes(const uint8_t *p_table);
	template <typename F>
	void _swizzle_rgba8(F p_swizzle);

protected:
	static void _bind_methods();
	Ref<Resource> _duplicate(const DuplicationRequest &p_request) const override;

public:
	Image() {}
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Tries the PNG memory decoder on the bytes; stays empty when it fails.
	Image(const uint8_t *p_mem_png, int p_len);
	// Zero-filled, as by initialize_data.
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	// From colour-map text lines (see the colour-map initialize_data).
	Image(const char *const *p_xpm, int p_line_count);

	// Format table.
	static int get_format_bytes_per_pixel(Format p_format);
	static int get_format_size_shift(Format p_format);
	static int get_format_block_edge(Format p_format);
	static void get_format_min_level_size(Format p_format, int &r_width, int &r_height);
	static String get_format_name(Format p_format);
	static uint32_t get_format_component_mask(Format p_format);
	static bool is_format_compressed(Format p_format) { return p_format >= FORMAT_DXT1 && p_format <= FORMAT_ASTC_8x8_HDR; }

	// Level sizes, offsets and dimensions (64-bit byte counts).
	static int64_t measure_mipmap_chain(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps_wanted = -1, int *r_next_width = nullptr, int *r_next_height = nullptr);
	static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
	static int get_image_required_mipmaps(int p_width, int p_height, Format p_format);
	static int64_t get_level_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t get_level_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height);
	static Vector2i get_next_level_dimensions(int p_width, int p_height, Format p_format, int p_mipmap);

	// Queries.
	int get_width() const { return width; }
	int get_height() const { return height; }
	Vector2i get_size() const { return Vector2i(width, height); }
	Format get_format() const { return format; }
	bool has_mipmaps() const { return mipmaps; }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return is_format_compressed(format); }
	const uint8_t *ptr() const { return data.ptr(); }
	// Makes the pixel bytes private to this image first (copy on write).
	uint8_t *ptrw() { return data.ptrw(); }
	int get_mipmap_count() const;
	// -1 (reported) outside 0 .. get_mipmap_count().
	int64_t get_mipmap_offset(int p_mipmap) const;
	void get_mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	void get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_width, int &r_height) const;
	bool has_po2_size() const;
	bool detect_signed(bool p_include_mips = true) const;
	AlphaMode detect_alpha() const;
	// Content analysis of level 0 (image_analysis.cpp).
	Rect2i get_used_rect() const;
	bool is_invisible() const;
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
	// "max", "mean", "mean_squared", "root_mean_squared" and "peak_snr" of
	// the per-component (or luma) differences; empty on HDR colours.
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric = true) const;

	// Construction. Every refusal reports and leaves the image unchanged.
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	// Colour-map text: a "width height colours chars-per-key" header, one
	// "key c #RRGGBB" line per colour (#FF00FF is transparent and makes the
	// image RGBA8, else RGB8), then one line of keys per row. Never reads
	// past p_line_count lines.
	void initialize_data(const char *const *p_xpm, int p_line_count);
	// Null when the arguments are refused.
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Zero-filled; an empty image (after the report) when the arguments are
	// refused.
	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void copy_internals_from(const Ref<Image> &p_image);
	Dictionary _get_data() const;
	void _set_data(const Dictionary &p_data);
	static Slices3DCheck check_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_check_text(Slices3DCheck p_result);

	// Pixels. `level_start` points at a level's first byte; the index is
	// y * level width + x. Compressed formats report and read or write nothing.
	Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;
	void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);
	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Vector2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Vector2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }

	// Brightness, contrast and saturation of every pixel of every level.
	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	// RGB8 and RGBA8 only (alpha untouched), through 256-entry tables.
	void srgb_to_linear();
	void linear_to_srgb();

	// RGBA8 level 0 only; other formats are left alone (image_normal.cpp).
	void premultiply_alpha();
	// Gives nearly transparent pixels the colour of the nearest visible one
	// within 4 pixels, so filtering does not bleed dark fringes.
	void fix_alpha_edges();
	// Heights from red; the result is an RGBA8 normal map without mipmaps.
	void bump_map_to_normal_map(float p_bump_scale = 1.0);
	// LA8 holding y as luminance and x as alpha.
	void normal_map_to_xy();
	// Unit-length RGB of level 0 (zero vectors become mid grey); a chain is
	// regenerated with renormalisation.
	void renormalize_normal_map();

	// RGBA8 byte swizzles of the whole buffer, mipmaps included.
	void convert_rg_to_ra_rgba8(); // (r, g, b, a) -> (r, 0, 0, g)
	void convert_ra_rgba8_to_rg(); // (r, g, b, a) -> (r, a, 0, 255)
	void convert_rgba8_to_bgra8(); // bytes 0 and 2 exchanged

	// Re-encodes every level into another uncompressed format.
	void convert(Format p_new_format);
	// The smallest 8-bit format holding the channels in use.
	void convert_to_used_channels();
	// A new RGB8 image of an RGBE9995 one, sRGB-encoded; null otherwise.
	Ref<Image> rgbe_to_srgb();

	// Resamples level 0 (image_resize.cpp); a chain is regenerated from the
	// new level 0. Formats without a kernel (RGBA4444, RGB565, RGBE9995) are
	// refused and left unchanged.
	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	// Fills the full chain by 2x2 averaging; renormalize keeps RGB texels of
	// unit length (normal maps).
	Error generate_mipmaps(bool p_renormalize = false);
	// Adds the normal-map detail lost by each mip level (levels 1 and below)
	// to the roughness channel; needs the full chain (image_roughness.cpp).
	Error generate_mipmap_roughness(RoughnessSource p_roughness_channel, const Ref<Image> &p_normal_map);
	// Grows each side to the next power of two (both to the larger one when
	// square) through resize.
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	// Halves the image: drops level 1's predecessor of a chain, else averages.
	void shrink_x2();
	void clear_mipmaps();

	// Rectangle copies and fills of level 0 (image_blit.cpp). Rectangles are
	// clipped to both images; nothing is done when nothing is left.
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	// Every pixel of every level.
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);
	Ref<Image> get_region(const Rect2i &p_region) const;

	// Geometric edits of level 0 (image_transform.cpp); a chain is dropped
	// first and regenerated afterwards. Compressed images are refused.
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();
	// Pixels outside the current image come out zero.
	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void crop(int p_width, int p_height) { crop_from_point(0, 0, p_width, p_height); }
	// A copy of one level without mipmaps; null (reported) outside the chain.
	Ref<Image> extract_mipmap(int p_mipmap) const;

	// Runs the decompressor of the format's family. ERR_UNAVAILABLE when
	// none is installed, the format is not compressed, or the decompressor
	// left the image compressed.
	Error decompress();
	// Compresses with the mode's compressor, handing it the channels in use
	// for the source kind. ERR_UNAVAILABLE when no compressor is installed.
	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	// Tries the GPU compressor first when the project asks for it.
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	// Whether a decompressor is installed for a texture feature tag ("astc",
	// "bptc", "etc2", "s3tc"; exact case).
	static bool is_decompressible_tag(const String &p_tag);

	// Loading and saving through the driver hooks.
	// Decodes a file through the registered image format loaders.
	Error load(const String &p_path);
	// Null on failure.
	static Ref<Image> load_from_file(const String &p_path);
	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	// ERR_UNAVAILABLE (reported) when the format's decoder is not installed.
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_exr_from_buffer(const Vector<uint8_t> &p_array);
	Error save_png(const String &p_path) const;
	Vector<uint8_t> save_png_to_buffer() const;
	// Each saver calls its format's hook; without one the file form gives
	// ERR_UNAVAILABLE and the buffer form an empty array, silently.
	Error save_jpg(const String &p_path, float p_quality = 0.75) const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
	Error save_exr(const String &p_path, bool p_grayscale = false) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
	Error save_dds(const String &p_path) const;
	Vector<uint8_t> save_dds_to_buffer() const;
	// Lossy quality must lie in [0, 1]; lossless ignores it.
	Error save_webp(const String &p_path, bool p_lossy = false, float p_quality = 0.75f) const;
	Vector<uint8_t> save_webp_to_buffer(bool p_lossy = false, float p_quality = 0.75f) const;
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);
};

// Exact binary16 <-> binary32 conversions of the image code. The encoder
// truncates the mantissa and flushes values below 2^-14 to +0.
namespace ImageHalf {
float half_bits_to_float(uint16_t p_half);
uint16_t float_to_half_bits(float p_value);
} // namespace ImageHalf

VARIANT_ENUM_CAST(Image::Format);
VARIANT_ENUM_CAST(Image::AlphaMode);
VARIANT_ENUM_CAST(Image::UsedChannels);
VARIANT_ENUM_CAST(Image::CompressSource);
VARIANT_ENUM_CAST(Image::CompressMode);
VARIANT_ENUM_CAST(Image::ASTCFormat);
VARIANT_ENUM_CAST(Image::Interpolation);
VARIANT_ENUM_CAST(Image::Slices3DCheck);
