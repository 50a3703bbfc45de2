#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant_glue.h"

#include <cstring>

ImageMemLoadFunc Image::_png_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_png_lossless_unpack_func = nullptr;
ImageMemLoadFunc Image::_jpg_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_webp_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_dds_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_ktx_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_exr_mem_loader_func = nullptr;
SavePNGFunc Image::png_file_saver = nullptr;
SavePNGBufferFunc Image::png_buffer_saver = nullptr;
SaveJPGFunc Image::jpg_file_saver = nullptr;
SaveJPGBufferFunc Image::jpg_buffer_saver = nullptr;
SaveEXRFunc Image::exr_file_saver = nullptr;
SaveEXRBufferFunc Image::exr_buffer_saver = nullptr;
SaveDDSFunc Image::dds_file_saver = nullptr;
SaveDDSBufferFunc Image::dds_buffer_saver = nullptr;
SaveWebPFunc Image::webp_file_saver = nullptr;
SaveWebPBufferFunc Image::webp_buffer_saver = nullptr;
ImageScalableMemLoadFunc Image::_svg_scalable_mem_loader_func = nullptr;
Ref<Image> (*Image::png_lossless_unpacker)(const Vector<uint8_t> &p_data) = nullptr;
Vector<uint8_t> (*Image::png_lossless_packer)(const Ref<Image> &p_image) = nullptr;
void (*Image::_s3tc_decompress_func)(Image *p_image) = nullptr;
void (*Image::_bptc_decompress_func)(Image *p_image) = nullptr;
void (*Image::_etc1_decompress_func)(Image *p_image) = nullptr;
void (*Image::_etc2_decompress_func)(Image *p_image) = nullptr;
void (*Image::_astc_decompress_func)(Image *p_image) = nullptr;
void (*Image::_image_compress_bc_func)(Image *p_image, UsedChannels p_channels) = nullptr;
void (*Image::_image_compress_etc1_func)(Image *p_image) = nullptr;
void (*Image::_image_compress_etc2_func)(Image *p_image, UsedChannels p_channels) = nullptr;
void (*Image::_image_compress_bptc_func)(Image *p_image, UsedChannels p_channels) = nullptr;
void (*Image::_image_compress_astc_func)(Image *p_image, ASTCFormat p_format) = nullptr;
Error (*Image::_image_compress_bc_gpu_func)(Image *p_image, UsedChannels p_channels) = nullptr;
Error (*Image::_image_compress_bptc_gpu_func)(Image *p_image, UsedChannels p_channels) = nullptr;

namespace {

struct FormatInfo {
	uint8_t pixel_size;
	uint8_t shift;
	uint8_t block;
	uint8_t mask;
	const char *name;
};

// Pixel size, size shift, block edge, component mask (1 R, 2 G, 4 B, 8 A) and
// the display name, which is also the stored name of the format: never edit
// the names. ASTC 8x8 HDR accounts one byte per pixel (64 per block), which
// stored images rely on.
constexpr FormatInfo FORMAT_INFO[Image::FORMAT_MAX] = {
	{ 1, 0, 1, 7, "Lum8" },
	{ 2, 0, 1, 15, "LumAlpha8" },
	{ 1, 0, 1, 1, "Red8" },
	{ 2, 0, 1, 3, "RedGreen" },
	{ 3, 0, 1, 7, "RGB8" },
	{ 4, 0, 1, 15, "RGBA8" },
	{ 2, 0, 1, 15, "RGBA4444" },
	{ 2, 0, 1, 7, "RGBA5551" },
	{ 4, 0, 1, 1, "RFloat" },
	{ 8, 0, 1, 3, "RGFloat" },
	{ 12, 0, 1, 7, "RGBFloat" },
	{ 16, 0, 1, 15, "RGBAFloat" },
	{ 2, 0, 1, 1, "RHalf" },
	{ 4, 0, 1, 3, "RGHalf" },
	{ 6, 0, 1, 7, "RGBHalf" },
	{ 8, 0, 1, 15, "RGBAHalf" },
	{ 4, 0, 1, 7, "RGBE9995" },
	{ 1, 1, 4, 7, "DXT1 RGB8" },
	{ 1, 0, 4, 15, "DXT3 RGBA8" },
	{ 1, 0, 4, 15, "DXT5 RGBA8" },
	{ 1, 1, 4, 1, "RGTC Red8" },
	{ 1, 0, 4, 3, "RGTC RedGreen8" },
	{ 1, 0, 4, 15, "BPTC_RGBA" },
	{ 1, 0, 4, 7, "BPTC_RGBF" },
	{ 1, 0, 4, 7, "BPTC_RGBFU" },
	{ 1, 1, 4, 7, "ETC" },
	{ 1, 1, 4, 1, "ETC2_R11" },
	{ 1, 1, 4, 1, "ETC2_R11S" },
	{ 1, 0, 4, 3, "ETC2_RG11" },
	{ 1, 0, 4, 3, "ETC2_RG11S" },
	{ 1, 1, 4, 7, "ETC2_RGB8" },
	{ 1, 0, 4, 15, "ETC2_RGBA8" },
	{ 1, 1, 4, 15, "ETC2_RGB8A1" },
	{ 1, 0, 4, 3, "ETC2_RA_AS_RG" },
	{ 1, 0, 4, 3, "FORMAT_DXT5_RA_AS_RG" },
	{ 1, 0, 4, 15, "ASTC_4x4" },
	{ 1, 0, 4, 15, "ASTC_4x4_HDR" },
	{ 1, 2, 8, 15, "ASTC_8x8" },
	{ 1, 0, 8, 15, "ASTC_8x8_HDR" },
	{ 2, 0, 1, 1, "R16" },
	{ 4, 0, 1, 3, "RG16" },
	{ 6, 0, 1, 7, "RGB16" },
	{ 8, 0, 1, 15, "RGBA16" },
	{ 2, 0, 1, 1, "R16Int" },
	{ 4, 0, 1, 3, "RG16Int" },
	{ 6, 0, 1, 7, "RGB16Int" },
	{ 8, 0, 1, 15, "RGBA16Int" },
};

bool format_valid(Image::Format p_format) {
	return uint32_t(p_format) < uint32_t(Image::FORMAT_MAX);
}

// Bytes of one w x h level: dimensions padded to whole blocks.
int64_t level_size(int p_width, int p_height, Image::Format p_format) {
	if (!format_valid(p_format)) {
		return 0;
	}
	const FormatInfo &info = FORMAT_INFO[p_format];
	const int b = info.block;
	const int64_t bw = p_width % b ? p_width + b - p_width % b : p_width;
	const int64_t bh = p_height % b ? p_height + b - p_height % b : p_height;
	return (bw * bh * int64_t(info.pixel_size)) >> info.shift;
}

} // namespace

int Image::get_format_bytes_per_pixel(Format p_format) {
	return format_valid(p_format) ? FORMAT_INFO[p_format].pixel_size : 0;
}

int Image::get_format_size_shift(Format p_format) {
	return format_valid(p_format) ? FORMAT_INFO[p_format].shift : 0;
}

int Image::get_format_block_edge(Format p_format) {
	return format_valid(p_format) ? FORMAT_INFO[p_format].block : 1;
}

void Image::get_format_min_level_size(Format p_format, int &r_width, int &r_height) {
	r_width = r_height = get_format_block_edge(p_format);
}

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return String(FORMAT_INFO[p_format].name);
}

uint32_t Image::get_format_component_mask(Format p_format) {
	ERR_FAIL_COND_V_MSG(!format_valid(p_format), 15, "Unhandled format.");
	return FORMAT_INFO[p_format].mask;
}

int64_t Image::measure_mipmap_chain(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps_wanted, int *r_next_width, int *r_next_height) {
	int64_t total = 0;
	int index = 0;
	int w = p_width;
	int h = p_height;
	while (true) {
		total += level_size(w, h, p_format);
		if (p_mipmaps_wanted < 0 && w == 1 && h == 1) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		if (r_next_width) {
			*r_next_width = w;
		}
		if (r_next_height) {
			*r_next_height = h;
		}
		if (p_mipmaps_wanted >= 0 && index == p_mipmaps_wanted) {
			break;
		}
		index++;
	}
	r_mipmaps = index;
	return total;
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	int mm;
	return measure_mipmap_chain(p_width, p_height, p_format, mm, p_mipmaps ? -1 : 0);
}

int Image::get_image_required_mipmaps(int p_width, int p_height, Format p_format) {
	int mm;
	measure_mipmap_chain(p_width, p_height, p_format, mm, -1);
	return mm;
}

int64_t Image::get_level_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	int mm;
	return measure_mipmap_chain(p_width, p_height, p_format, mm, p_mipmap - 1);
}

int64_t Image::get_level_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height) {
	if (p_mipmap <= 0) {
		r_width = p_width;
		r_height = p_height;
		return 0;
	}
	int mm;
	return measure_mipmap_chain(p_width, p_height, p_format, mm, p_mipmap - 1, &r_width, &r_height);
}

Vector2i Image::get_next_level_dimensions(int p_width, int p_height, Format p_format, int p_mipmap) {
	int mm;
	int w = p_width;
	int h = p_height;
	measure_mipmap_chain(p_width, p_height, p_format, mm, p_mipmap, &w, &h);
	return Vector2i(w, h);
}

int Image::get_mipmap_count() const {
	return mipmaps ? get_image_required_mipmaps(width, height, format) : 0;
}

void Image::get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_width, int &r_height) const {
	int w = width;
	int h = height;
	int64_t ofs = 0;
	if (p_mipmap < 0) {
		r_ofs = 0;
		r_size = 0;
		r_width = w;
		r_height = h;
		return;
	}
	// Levels below a block are floored at the block edge; the byte sizes are
	// the same as with a floor of 1 because of the block padding.
	const int min_size = get_format_block_edge(format);
	for (int i = 0; i < p_mipmap; i++) {
		ofs += level_size(w, h, format);
		w = MAX(min_size, w >> 1);
		h = MAX(min_size, h >> 1);
	}
	r_ofs = ofs;
	r_size = level_size(w, h, format);
	r_width = w;
	r_height = h;
}

void Image::get_mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int w, h;
	get_mipmap_offset_size_and_dimensions(p_mipmap, r_ofs, r_size, w, h);
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t ofs, size;
	get_mipmap_offset_and_size(p_mipmap, ofs, size);
	return ofs;
}

bool Image::has_po2_size() const {
	const auto po2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
	return po2(width) && po2(height);
}

bool Image::detect_signed(bool p_include_mips) const {
	ERR_FAIL_COND_V(is_compressed(), false);
	const uint8_t *r = data.ptr();
	const int64_t level0 = int64_t(width) * height * get_format_bytes_per_pixel(format);
	const int64_t bytes = MIN(p_include_mips ? data.size() : level0, data.size());
	if (format >= FORMAT_RH && format <= FORMAT_RGBAH) {
		for (int64_t i = 0; i < bytes / 2; i++) {
			uint16_t v;
			memcpy(&v, r + i * 2, 2);
			if ((v & 0x8000) && (v & 0x7fff)) {
				return true;
			}
		}
	} else if (format >= FORMAT_RF && format <= FORMAT_RGBAF) {
		for (int64_t i = 0; i < bytes / 4; i++) {
			uint32_t v;
			memcpy(&v, r + i * 4, 4);
			if ((v & 0x80000000u) && (v & 0x7fffffffu)) {
				return true;
			}
		}
	}
	return false;
}

// --- Construction --------------------------------------------------------------

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Image::Image(const uint8_t *p_mem_png, int p_len) {
	for (ImageMemLoadFunc loader : { _png_mem_loader_func, _jpg_mem_loader_func, _webp_mem_loader_func }) {
		if (loader) {
			copy_internals_from(loader(p_mem_png, p_len));
			if (!data.is_empty()) {
				return;
			}
		}
	}
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(const char *const *p_xpm, int p_line_count) {
	initialize_data(p_xpm, p_line_count);
}

namespace {

// Reports the first size, limit or format check initialize_data refuses.
bool refuse_dimensions(int p_width, int p_height, Image::Format p_format) {
	ERR_FAIL_COND_V_MSG(p_width <= 0, true, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));
	ERR_FAIL_COND_V_MSG(p_height <= 0, true, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));
	ERR_FAIL_COND_V_MSG(p_width > Image::MAX_WIDTH, true, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, Image::MAX_WIDTH));
	ERR_FAIL_COND_V_MSG(p_height > Image::MAX_HEIGHT, true, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, Image::MAX_HEIGHT));
	ERR_FAIL_COND_V_MSG(int64_t(p_width) * int64_t(p_height) > Image::MAX_PIXELS, true, vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", Image::MAX_WIDTH, Image::MAX_HEIGHT, Image::MAX_PIXELS));
	ERR_FAIL_INDEX_V_MSG(p_format, Image::FORMAT_MAX, true, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format));
	return false;
}

} // namespace

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	if (refuse_dimensions(p_width, p_height, p_format)) {
		return;
	}
	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	if (unlikely(p_data.size() != size)) {
		String description;
		if (p_use_mipmaps) {
			const int count = get_image_required_mipmaps(p_width, p_height, p_format);
			description = count == 1 ? String("with 1 mipmap") : vformat("with %d mipmaps", count);
		} else {
			description = "without mipmaps";
		}
		description = vformat("%dx%dx%d (%s)", p_width, p_height, get_format_bytes_per_pixel(p_format), get_format_name(p_format) + " " + description);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", description, size, int64_t(p_data.size())));
	}
	height = p_height;
	width = p_width;
	format = p_format;
	data = p_data;
	mipmaps = p_use_mipmaps;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	if (refuse_dimensions(p_width, p_height, p_format)) {
		return;
	}
	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	Vector<uint8_t> zeros;
	ERR_FAIL_COND(zeros.resize(size) != OK);
	memset(zeros.ptrw(), 0, size);
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, zeros);
}

namespace {

// Up to five key characters packed into one map key.
uint64_t colour_map_key(const char *p_chars, int p_count) {
	uint64_t key = 0;
	for (int i = 0; i < p_count; i++) {
		key = (key << 8) | uint8_t(p_chars[i]);
	}
	return key;
}

int hex_digit(char p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

} // namespace

void Image::initialize_data(const char *const *p_xpm, int p_line_count) {
	ERR_FAIL_NULL(p_xpm);
	ERR_FAIL_COND(p_line_count < 1 || p_xpm[0] == nullptr);
	mipmaps = false;
	const Vector<String> header = String(p_xpm[0]).replace_char('\t', ' ').split_spaces();
	ERR_FAIL_COND(header.size() < 4);
	const int64_t size_width = header[0].to_int();
	const int64_t size_height = header[1].to_int();
	const int64_t colormap_size = header[2].to_int();
	const int64_t pixelchars = header[3].to_int();
	ERR_FAIL_COND(colormap_size > 32766);
	ERR_FAIL_COND(pixelchars > 5);
	ERR_FAIL_COND(size_width > 32767);
	ERR_FAIL_COND(size_height > 32767);
	ERR_FAIL_COND(colormap_size <= 0 || pixelchars <= 0);
	ERR_FAIL_COND(size_width <= 0 || size_height <= 0);
	ERR_FAIL_COND_MSG(int64_t(p_line_count) < 1 + colormap_size + size_height, "Colour-map text has fewer lines than its header announces.");

	HashMap<uint64_t, Color> colours;
	bool has_alpha = false;
	for (int64_t i = 1; i <= colormap_size; i++) {
		const char *line = p_xpm[i];
		ERR_FAIL_NULL(line);
		if (int64_t(strnlen(line, pixelchars)) < pixelchars) {
			continue;
		}
		const uint64_t key = colour_map_key(line, int(pixelchars));
		const char *at = line + pixelchars;
		while (*at == ' ' || *at == '\t') {
			at++;
		}
		if (*at != 'c') {
			continue;
		}
		at++;
		while (*at == ' ' || *at == '\t') {
			at++;
		}
		if (*at != '#') {
			continue;
		}
		at++;
		uint8_t channels[3] = { 0, 0, 0 };
		int digits = 0;
		for (; digits < 6; digits++) {
			const int value = hex_digit(at[digits]);
			if (value < 0) {
				break;
			}
			channels[digits / 2] = uint8_t(channels[digits / 2] | (digits % 2 ? value : value << 4));
		}
		if (digits == 6 && channels[0] == 255 && channels[1] == 0 && channels[2] == 255) {
			colours[key] = Color(0, 0, 0, 0);
			has_alpha = true;
		} else {
			colours[key] = Color(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, 1.0f);
		}
	}

	initialize_data(int(size_width), int(size_height), false, has_alpha ? FORMAT_RGBA8 : FORMAT_RGB8);
	if (data.is_empty()) {
		return;
	}
	const int pixel_size = has_alpha ? 4 : 3;
	uint8_t *w = data.ptrw();
	for (int64_t y = 0; y < size_height; y++) {
		const char *row = p_xpm[colormap_size + 1 + y];
		ERR_FAIL_NULL(row);
		const int64_t row_length = int64_t(strnlen(row, size_t(size_width * pixelchars)));
		for (int64_t x = 0; x < size_width; x++) {
			const Color *colorptr = nullptr;
			if ((x + 1) * pixelchars <= row_length) {
				colorptr = colours.getptr(colour_map_key(row + x * pixelchars, int(pixelchars)));
			}
			ERR_FAIL_NULL(colorptr);
			uint8_t *px = w + (y * size_width + x) * pixel_size;
			const float components[4] = { colorptr->r, colorptr->g, colorptr->b, colorptr->a };
			for (int c = 0; c < pixel_size; c++) {
				px[c] = uint8_t(CLAMP(components[c] * 255.0f, 0.0f, 255.0f));
			}
		}
	}
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	// A refused call gives null, so callers cannot mistake it for an image.
	return image->is_empty() ? Ref<Image>() : image;
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	format = p_image->format;
	width = p_image->width;
	height = p_image->height;
	mipmaps = p_image->mipmaps;
	data = p_image->data;
}

Ref<Resource> Image::_duplicate(const DuplicationRequest &p_request) const {
	(void)p_request;
	Ref<Image> copy;
	copy.instantiate();
	copy->format = format;
	copy->width = width;
	copy->height = height;
	copy->mipmaps = mipmaps;
	copy->data = data;
	return copy;
}

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];
	Format ddformat = FORMAT_MAX;
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (dformat == FORMAT_INFO[i].name) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);
	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

Image::Slices3DCheck Image::check_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	int w = p_width;
	int h = p_height;
	int d = p_depth;
	int64_t offset = 0;
	while (true) {
		for (int i = 0; i < d; i++) {
			const int64_t index = offset + i;
			if (index >= p_images.size()) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Ref<Image> &slice = p_images[index];
			if (slice.is_null() || slice->is_empty()) {
				return VALIDATE_3D_EMPTY_IMAGE;
			}
			if (slice->get_format() != p_format) {
				return VALIDATE_3D_FORMAT_MISMATCH;
			}
			if (slice->get_width() != w || slice->get_height() != h) {
				return VALIDATE_3D_SIZE_MISMATCH;
			}
			if (slice->has_mipmaps()) {
				return VALIDATE_3D_HAS_MIPMAPS;
			}
		}
		offset += MAX(d, 0);
		if (!p_mipmaps || (w == 1 && h == 1 && d <= 1)) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		d = MAX(1, d >> 1);
	}
	return offset != p_images.size() ? VALIDATE_3D_TOO_MANY_IMAGES : VALIDATE_3D_OK;
}

String Image::get_3d_check_text(Slices3DCheck p_result) {
	switch (p_result) {
		case VALIDATE_3D_OK:
			return "Ok";
		case VALIDATE_3D_EMPTY_IMAGE:
			return "Empty Image found";
		case VALIDATE_3D_MISSING_IMAGES:
			return "Missing Images";
		case VALIDATE_3D_TOO_MANY_IMAGES:
			return "Too many Images";
		case VALIDATE_3D_SIZE_MISMATCH:
			return "Image size mismatch";
		case VALIDATE_3D_FORMAT_MISMATCH:
			return "Image format mismatch";
		case VALIDATE_3D_HAS_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}

// --- Loading and saving through the driver hooks ------------------------------

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
	Ref<Image> image = p_loader(p_array.ptr(), int(buffer_size));
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

#define ORVEX_MODULE_LOADER(m_name, m_hook, m_message)                                    \
	Error Image::m_name(const Vector<uint8_t> &p_array) {                                 \
		ERR_FAIL_NULL_V_MSG(m_hook, ERR_UNAVAILABLE, m_message);                          \
		return _load_from_buffer(p_array, m_hook);                                        \
	}

ORVEX_MODULE_LOADER(load_tga_from_buffer, _tga_mem_loader_func, "The TGA module isn't enabled. Recompile the Orvex editor or export template binary with the `module_tga_enabled=yes` SCons option.")
ORVEX_MODULE_LOADER(load_bmp_from_buffer, _bmp_mem_loader_func, "The BMP module isn't enabled. Recompile the Orvex editor or export template binary with the `module_bmp_enabled=yes` SCons option.")
ORVEX_MODULE_LOADER(load_dds_from_buffer, _dds_mem_loader_func, "The DDS module isn't enabled. Recompile the Orvex editor or export template binary with the `module_dds_enabled=yes` SCons option.")
ORVEX_MODULE_LOADER(load_ktx_from_buffer, _ktx_mem_loader_func, "The KTX module isn't enabled. Recompile the Orvex editor or export template binary with the `module_ktx_enabled=yes` SCons option.")
ORVEX_MODULE_LOADER(load_exr_from_buffer, _exr_mem_loader_func, "The TinyEXR module isn't enabled. Recompile the Orvex editor or export template binary with the `tinyexr_export_templates=yes` SCons option.")
#undef ORVEX_MODULE_LOADER

namespace {

// Loading a project resource file as a raw image works in the editor only.
String image_file_path(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	if (path.begins_with("res://") && ResourceLoader::exists(path)) {
		WARN_PRINT(vformat("Loaded resource as image file, this will not work on export: '%s'. Instead, import the image file as an Image resource and load it normally as a resource.", path));
	}
	return path;
}

} // namespace

Error Image::load(const String &p_path) {
	return ImageLoader::load_image(image_file_path(p_path), this);
}

Ref<Image> Image::load_from_file(const String &p_path) {
	const String path = image_file_path(p_path);
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(path, image);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), vformat("Failed to load image. Error %d", err));
	return image;
}

// Calls a save hook on this image, or gives the fallback when it is unset.
#define ORVEX_SAVE_HOOK(m_hook, m_fallback, ...)                \
	if (m_hook == nullptr) {                                    \
		return m_fallback;                                      \
	}                                                           \
	return m_hook(__VA_ARGS__);

Error Image::save_png(const String &p_path) const {
	ORVEX_SAVE_HOOK(png_file_saver, ERR_UNAVAILABLE, p_path, Ref<Image>((Image *)this))
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	ORVEX_SAVE_HOOK(png_buffer_saver, Vector<uint8_t>(), Ref<Image>((Image *)this))
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	ORVEX_SAVE_HOOK(jpg_file_saver, ERR_UNAVAILABLE, p_path, Ref<Image>((Image *)this), p_quality)
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	ORVEX_SAVE_HOOK(jpg_buffer_saver, Vector<uint8_t>(), Ref<Image>((Image *)this), p_quality)
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
	ORVEX_SAVE_HOOK(exr_file_saver, ERR_UNAVAILABLE, p_path, Ref<Image>((Image *)this), p_grayscale)
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
	ORVEX_SAVE_HOOK(exr_buffer_saver, Vector<uint8_t>(), Ref<Image>((Image *)this), p_grayscale)
}

Error Image::save_dds(const String &p_path) const {
	ORVEX_SAVE_HOOK(dds_file_saver, ERR_UNAVAILABLE, p_path, Ref<Image>((Image *)this))
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
	ORVEX_SAVE_HOOK(dds_buffer_saver, Vector<uint8_t>(), Ref<Image>((Image *)this))
}

Error Image::save_webp(const String &p_path, bool p_lossy, float p_quality) const {
	if (webp_file_saver == nullptr) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER, vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return webp_file_saver(p_path, Ref<Image>((Image *)this), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(bool p_lossy, float p_quality) const {
	if (webp_buffer_saver == nullptr) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(), vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return webp_buffer_saver(Ref<Image>((Image *)this), p_lossy, p_quality);
}

#undef ORVEX_SAVE_HOOK

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, "The SVG module isn't enabled. Recompile the Orvex editor or export template binary with the `module_svg_enabled=yes` SCons option.");
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);
	Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), int(buffer_size), p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	const CharString utf8 = p_svg_str.utf8();
	Vector<uint8_t> bytes;
	bytes.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(bytes.ptrw(), utf8.get_data(), utf8.length());
	}
	return load_svg_from_buffer(bytes, p_scale);
}

Error Image::decompress() {
	void (*decompressor)(Image *) = nullptr;
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		decompressor = _s3tc_decompress_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		decompressor = _bptc_decompress_func;
	} else if (format == FORMAT_ETC) {
		decompressor = _etc1_decompress_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		decompressor = _etc2_decompress_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		decompressor = _astc_decompress_func;
	}
	if (decompressor == nullptr) {
		return ERR_UNAVAILABLE;
	}
	decompressor(this);
	// A decompressor that could not do its work must not pass for success.
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "The decompressor left the image compressed.");
	return OK;
}

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const bool gpu = settings != nullptr && bool(settings->get_setting_with_override("rendering/textures/vram_compression/compress_with_gpu"));
	if (gpu) {
		if (p_mode == COMPRESS_S3TC && _image_compress_bc_gpu_func && _image_compress_bc_gpu_func(this, p_channels) == OK) {
			return OK;
		}
		if (p_mode == COMPRESS_BPTC && format >= FORMAT_RF && format <= FORMAT_RGBE9995 && _image_compress_bptc_gpu_func && _image_compress_bptc_gpu_func(this, p_channels) == OK) {
			return OK;
		}
	}
	switch (p_mode) {
		case COMPRESS_S3TC:
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
			return OK;
		case COMPRESS_ETC:
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			_image_compress_etc1_func(this);
			return OK;
		case COMPRESS_ETC2:
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
			return OK;
		case COMPRESS_BPTC:
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels);
			return OK;
		case COMPRESS_ASTC:
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			_image_compress_astc_func(this, p_astc_format);
			return OK;
		default:
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
}

bool Image::is_decompressible_tag(const String &p_tag) {
	if (p_tag == "astc") {
		return _astc_decompress_func != nullptr;
	}
	if (p_tag == "bptc") {
		return _bptc_decompress_func != nullptr;
	}
	if (p_tag == "etc2") {
		return _etc2_decompress_func != nullptr;
	}
	if (p_tag == "s3tc") {
		return _s3tc_decompress_func != nullptr;
	}
	return false;
}

// --- Script interface ------------------------------------------------------------

void Image::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_width"), &Image::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Image::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Image::get_size);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &Image::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_format"), &Image::get_format);
	ClassDB::bind_method(D_METHOD("get_data"), &Image::get_data);
	ClassDB::bind_method(D_METHOD("get_data_size"), &Image::get_data_size);
	ClassDB::bind_method(D_METHOD("convert", "format"), &Image::convert);
	ClassDB::bind_method(D_METHOD("get_mipmap_count"), &Image::get_mipmap_count);
	ClassDB::bind_method(D_METHOD("get_mipmap_offset", "mipmap"), &Image::get_mipmap_offset);
	ClassDB::bind_method(D_METHOD("resize_to_po2", "square", "interpolation"), &Image::resize_to_po2, false, INTERPOLATE_BILINEAR);
	ClassDB::bind_method(D_METHOD("resize", "width", "height", "interpolation"), &Image::resize, INTERPOLATE_BILINEAR);
	ClassDB::bind_method(D_METHOD("shrink_x2"), &Image::shrink_x2);
	ClassDB::bind_method(D_METHOD("crop", "width", "height"), &Image::crop);
	ClassDB::bind_method(D_METHOD("flip_x"), &Image::flip_x);
	ClassDB::bind_method(D_METHOD("flip_y"), &Image::flip_y);
	ClassDB::bind_method(D_METHOD("generate_mipmaps", "renormalize"), &Image::generate_mipmaps, false);
	ClassDB::bind_method(D_METHOD("clear_mipmaps"), &Image::clear_mipmaps);
	ClassDB::bind_static_method(cls, D_METHOD("create", "width", "height", "use_mipmaps", "format"), &Image::create_empty);
	ClassDB::bind_static_method(cls, D_METHOD("create_empty", "width", "height", "use_mipmaps", "format"), &Image::create_empty);
	ClassDB::bind_static_method(cls, D_METHOD("create_from_data", "width", "height", "use_mipmaps", "format", "data"), &Image::create_from_data);
	ClassDB::bind_method(D_METHOD("set_data", "width", "height", "use_mipmaps", "format", "data"), static_cast<void (Image::*)(int, int, bool, Format, const Vector<uint8_t> &)>(&Image::initialize_data));
	ClassDB::bind_method(D_METHOD("is_empty"), &Image::is_empty);
	ClassDB::bind_method(D_METHOD("load", "path"), &Image::load);
	ClassDB::bind_static_method(cls, D_METHOD("load_from_file", "path"), &Image::load_from_file);
	ClassDB::bind_method(D_METHOD("save_png", "path"), &Image::save_png);
	ClassDB::bind_method(D_METHOD("save_png_to_buffer"), &Image::save_png_to_buffer);
	ClassDB::bind_method(D_METHOD("save_jpg", "path", "quality"), &Image::save_jpg, 0.75);
	ClassDB::bind_method(D_METHOD("save_jpg_to_buffer", "quality"), &Image::save_jpg_to_buffer, 0.75);
	ClassDB::bind_method(D_METHOD("save_exr", "path", "grayscale"), &Image::save_exr, false);
	ClassDB::bind_method(D_METHOD("save_exr_to_buffer", "grayscale"), &Image::save_exr_to_buffer, false);
	ClassDB::bind_method(D_METHOD("save_dds", "path"), &Image::save_dds);
	ClassDB::bind_method(D_METHOD("save_dds_to_buffer"), &Image::save_dds_to_buffer);
	ClassDB::bind_method(D_METHOD("save_webp", "path", "lossy", "quality"), &Image::save_webp, false, 0.75f);
	ClassDB::bind_method(D_METHOD("save_webp_to_buffer", "lossy", "quality"), &Image::save_webp_to_buffer, false, 0.75f);
	ClassDB::bind_method(D_METHOD("detect_alpha"), &Image::detect_alpha);
	ClassDB::bind_method(D_METHOD("is_invisible"), &Image::is_invisible);
	ClassDB::bind_method(D_METHOD("detect_used_channels", "source"), &Image::detect_used_channels, COMPRESS_SOURCE_GENERIC);
	ClassDB::bind_method(D_METHOD("compress", "mode", "source", "astc_format"), &Image::compress, COMPRESS_SOURCE_GENERIC, ASTC_FORMAT_4x4);
	ClassDB::bind_method(D_METHOD("compress_from_channels", "mode", "channels", "astc_format"), &Image::compress_from_channels, ASTC_FORMAT_4x4);
	ClassDB::bind_method(D_METHOD("decompress"), &Image::decompress);
	ClassDB::bind_method(D_METHOD("is_compressed"), &Image::is_compressed);
	ClassDB::bind_method(D_METHOD("rotate_90", "direction"), &Image::rotate_90);
	ClassDB::bind_method(D_METHOD("rotate_180"), &Image::rotate_180);
	ClassDB::bind_method(D_METHOD("fix_alpha_edges"), &Image::fix_alpha_edges);
	ClassDB::bind_method(D_METHOD("premultiply_alpha"), &Image::premultiply_alpha);
	ClassDB::bind_method(D_METHOD("srgb_to_linear"), &Image::srgb_to_linear);
	ClassDB::bind_method(D_METHOD("linear_to_srgb"), &Image::linear_to_srgb);
	ClassDB::bind_method(D_METHOD("normal_map_to_xy"), &Image::normal_map_to_xy);
	ClassDB::bind_method(D_METHOD("rgbe_to_srgb"), &Image::rgbe_to_srgb);
	ClassDB::bind_method(D_METHOD("bump_map_to_normal_map", "bump_scale"), &Image::bump_map_to_normal_map, 1.0);
	ClassDB::bind_method(D_METHOD("compute_image_metrics", "compared_image", "use_luma"), &Image::compute_image_metrics);
	ClassDB::bind_method(D_METHOD("blit_rect", "src", "src_rect", "dst"), &Image::blit_rect);
	ClassDB::bind_method(D_METHOD("blit_rect_mask", "src", "mask", "src_rect", "dst"), &Image::blit_rect_mask);
	ClassDB::bind_method(D_METHOD("blend_rect", "src", "src_rect", "dst"), &Image::blend_rect);
	ClassDB::bind_method(D_METHOD("blend_rect_mask", "src", "mask", "src_rect", "dst"), &Image::blend_rect_mask);
	ClassDB::bind_method(D_METHOD("fill", "color"), &Image::fill);
	ClassDB::bind_method(D_METHOD("fill_rect", "rect", "color"), &Image::fill_rect);
	ClassDB::bind_method(D_METHOD("get_used_rect"), &Image::get_used_rect);
	ClassDB::bind_method(D_METHOD("get_region", "region"), &Image::get_region);
	ClassDB::bind_method(D_METHOD("copy_from", "src"), &Image::copy_internals_from);
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &Image::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &Image::_get_data);
	ClassDB::bind_method(D_METHOD("get_pixelv", "point"), &Image::get_pixelv);
	ClassDB::bind_method(D_METHOD("get_pixel", "x", "y"), &Image::get_pixel);
	ClassDB::bind_method(D_METHOD("set_pixelv", "point", "color"), &Image::set_pixelv);
	ClassDB::bind_method(D_METHOD("set_pixel", "x", "y", "color"), &Image::set_pixel);
	ClassDB::bind_method(D_METHOD("adjust_bcs", "brightness", "contrast", "saturation"), &Image::adjust_bcs);
	ClassDB::bind_method(D_METHOD("load_png_from_buffer", "buffer"), &Image::load_png_from_buffer);
	ClassDB::bind_method(D_METHOD("load_jpg_from_buffer", "buffer"), &Image::load_jpg_from_buffer);
	ClassDB::bind_method(D_METHOD("load_webp_from_buffer", "buffer"), &Image::load_webp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_tga_from_buffer", "buffer"), &Image::load_tga_from_buffer);
	ClassDB::bind_method(D_METHOD("load_bmp_from_buffer", "buffer"), &Image::load_bmp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_ktx_from_buffer", "buffer"), &Image::load_ktx_from_buffer);
	ClassDB::bind_method(D_METHOD("load_dds_from_buffer", "buffer"), &Image::load_dds_from_buffer);
	ClassDB::bind_method(D_METHOD("load_exr_from_buffer", "buffer"), &Image::load_exr_from_buffer);
	ClassDB::bind_method(D_METHOD("load_svg_from_buffer", "buffer", "scale"), &Image::load_svg_from_buffer, 1.0);
	ClassDB::bind_method(D_METHOD("load_svg_from_string", "svg_str", "scale"), &Image::load_svg_from_string, 1.0);
	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	ClassDB::bind_integer_constant(cls, StringName(), "MAX_WIDTH", MAX_WIDTH);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_HEIGHT", MAX_HEIGHT);
	static const char *const format_constants[] = {
		"FORMAT_L8",
		"FORMAT_LA8",
		"FORMAT_R8",
		"FORMAT_RG8",
		"FORMAT_RGB8",
		"FORMAT_RGBA8",
		"FORMAT_RGBA4444",
		"FORMAT_RGB565",
		"FORMAT_RF",
		"FORMAT_RGF",
		"FORMAT_RGBF",
		"FORMAT_RGBAF",
		"FORMAT_RH",
		"FORMAT_RGH",
		"FORMAT_RGBH",
		"FORMAT_RGBAH",
		"FORMAT_RGBE9995",
		"FORMAT_DXT1",
		"FORMAT_DXT3",
		"FORMAT_DXT5",
		"FORMAT_RGTC_R",
		"FORMAT_RGTC_RG",
		"FORMAT_BPTC_RGBA",
		"FORMAT_BPTC_RGBF",
		"FORMAT_BPTC_RGBFU",
		"FORMAT_ETC",
		"FORMAT_ETC2_R11",
		"FORMAT_ETC2_R11S",
		"FORMAT_ETC2_RG11",
		"FORMAT_ETC2_RG11S",
		"FORMAT_ETC2_RGB8",
		"FORMAT_ETC2_RGBA8",
		"FORMAT_ETC2_RGB8A1",
		"FORMAT_ETC2_RA_AS_RG",
		"FORMAT_DXT5_RA_AS_RG",
		"FORMAT_ASTC_4x4",
		"FORMAT_ASTC_4x4_HDR",
		"FORMAT_ASTC_8x8",
		"FORMAT_ASTC_8x8_HDR",
		"FORMAT_R16",
		"FORMAT_RG16",
		"FORMAT_RGB16",
		"FORMAT_RGBA16",
		"FORMAT_R16I",
		"FORMAT_RG16I",
		"FORMAT_RGB16I",
		"FORMAT_RGBA16I",
		"FORMAT_MAX",
	};
	for (int i = 0; i <= FORMAT_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "Format", format_constants[i], i);
	}
	ClassDB::bind_integer_constant(cls, "Interpolation", "INTERPOLATE_NEAREST", INTERPOLATE_NEAREST);
	ClassDB::bind_integer_constant(cls, "Interpolation", "INTERPOLATE_BILINEAR", INTERPOLATE_BILINEAR);
	ClassDB::bind_integer_constant(cls, "Interpolation", "INTERPOLATE_CUBIC", INTERPOLATE_CUBIC);
	ClassDB::bind_integer_constant(cls, "Interpolation", "INTERPOLATE_TRILINEAR", INTERPOLATE_TRILINEAR);
	ClassDB::bind_integer_constant(cls, "Interpolation", "INTERPOLATE_LANCZOS", INTERPOLATE_LANCZOS);
	ClassDB::bind_integer_constant(cls, "AlphaMode", "ALPHA_NONE", ALPHA_NONE);
	ClassDB::bind_integer_constant(cls, "AlphaMode", "ALPHA_BIT", ALPHA_BIT);
	ClassDB::bind_integer_constant(cls, "AlphaMode", "ALPHA_BLEND", ALPHA_BLEND);
	static const char *const compress_modes[] = { "COMPRESS_S3TC", "COMPRESS_ETC", "COMPRESS_ETC2", "COMPRESS_BPTC", "COMPRESS_ASTC", "COMPRESS_MAX" };
	for (int i = 0; i <= COMPRESS_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "CompressMode", compress_modes[i], i);
	}
	static const char *const used_channels[] = { "USED_CHANNELS_L", "USED_CHANNELS_LA", "USED_CHANNELS_R", "USED_CHANNELS_RG", "USED_CHANNELS_RGB", "USED_CHANNELS_RGBA" };
	for (int i = 0; i <= USED_CHANNELS_RGBA; i++) {
		ClassDB::bind_integer_constant(cls, "UsedChannels", used_channels[i], i);
	}
	ClassDB::bind_integer_constant(cls, "CompressSource", "COMPRESS_SOURCE_GENERIC", COMPRESS_SOURCE_GENERIC);
	ClassDB::bind_integer_constant(cls, "CompressSource", "COMPRESS_SOURCE_SRGB", COMPRESS_SOURCE_SRGB);
	ClassDB::bind_integer_constant(cls, "CompressSource", "COMPRESS_SOURCE_NORMAL", COMPRESS_SOURCE_NORMAL);
	ClassDB::bind_integer_constant(cls, "ASTCFormat", "ASTC_FORMAT_4x4", ASTC_FORMAT_4x4);
	ClassDB::bind_integer_constant(cls, "ASTCFormat", "ASTC_FORMAT_8x8", ASTC_FORMAT_8x8);
}
