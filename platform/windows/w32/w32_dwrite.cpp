#include "platform/windows/w32/w32_dwrite.h"

#include "platform/windows/w32/w32_internal.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using namespace w32;

const IID IID_IDWriteFactory = { 0xB859EE5A, 0xD838, 0x4B5B, { 0xA2, 0xE8, 0x1A, 0xDC, 0x7D, 0x93, 0xDB, 0x48 } };
const IID IID_IDWriteFactory2 = { 0x0439FC60, 0xCA44, 0x4994, { 0x8D, 0xEE, 0x3A, 0x9A, 0xF7, 0xB7, 0x32, 0xEC } };
const IID IID_IDWriteLocalFontFileLoader = { 0xB2D9F3EC, 0xC9FE, 0x4A11, { 0xA2, 0xEC, 0xD8, 0x62, 0x08, 0xF7, 0xC0, 0xA2 } };
const IID IID_IDWriteTextAnalysisSource = { 0x688E1A58, 0x5094, 0x47C8, { 0xAD, 0xC8, 0xFB, 0xCE, 0xA6, 0x0A, 0xE9, 0x2B } };

namespace {

// fontconfig widths for the nine stretches, from ultra-condensed.
constexpr int FC_WIDTHS[9] = { FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED, FC_WIDTH_SEMICONDENSED, FC_WIDTH_NORMAL, FC_WIDTH_SEMIEXPANDED, FC_WIDTH_EXPANDED, FC_WIDTH_EXTRAEXPANDED, FC_WIDTH_ULTRAEXPANDED };

int stretch_of_width(int p_width) {
	int best = 0;
	for (int i = 1; i < 9; i++) {
		if (std::abs(FC_WIDTHS[i] - p_width) < std::abs(FC_WIDTHS[best] - p_width)) {
			best = i;
		}
	}
	return best + 1;
}

int style_of_slant(int p_slant) {
	return p_slant == FC_SLANT_ITALIC ? DWRITE_FONT_STYLE_ITALIC : (p_slant == FC_SLANT_OBLIQUE ? DWRITE_FONT_STYLE_OBLIQUE : DWRITE_FONT_STYLE_NORMAL);
}

std::u16string lower(std::u16string p_text) {
	for (char16_t &c : p_text) {
		if (c >= u'A' && c <= u'Z') {
			c = char16_t(c - u'A' + u'a');
		}
	}
	return p_text;
}

std::string pattern_string(FcPattern *p_pattern, const char *p_object, int p_index = 0) {
	FcChar8 *value = nullptr;
	return FcPatternGetString(p_pattern, p_object, p_index, &value) == FcResultMatch && value ? std::string(reinterpret_cast<const char *>(value)) : std::string();
}

struct FontRecord {
	std::string file;
	int weight = 400; // OpenType scale.
	int stretch = 5;
	int style = DWRITE_FONT_STYLE_NORMAL;
};

struct FamilyRecord {
	// (locale, name), in fontconfig's order.
	std::vector<std::pair<std::u16string, std::u16string>> names;
	std::vector<FontRecord> fonts;
};

// The installed fonts, read once.
std::vector<FamilyRecord> *load_families() {
	static std::once_flag once;
	static std::vector<FamilyRecord> *families = nullptr;
	std::call_once(once, [] {
		if (!FcInit()) {
			return;
		}
		// The configuration goes at exit, after every font object.
		atexit(FcFini);
		families = new std::vector<FamilyRecord>;
		FcPattern *any = FcPatternCreate();
		FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_WEIGHT, FC_WIDTH, FC_SLANT, nullptr);
		FcFontSet *set = FcFontList(nullptr, any, objects);
		FcObjectSetDestroy(objects);
		FcPatternDestroy(any);
		if (!set) {
			return;
		}
		for (int i = 0; i < set->nfont; i++) {
			FcPattern *p = set->fonts[i];
			const std::string first = pattern_string(p, FC_FAMILY);
			const std::string file = pattern_string(p, FC_FILE);
			if (first.empty() || file.empty()) {
				continue;
			}
			FamilyRecord *family = nullptr;
			for (FamilyRecord &f : *families) {
				if (f.names.front().second == to_utf16(first)) {
					family = &f;
					break;
				}
			}
			if (!family) {
				families->push_back(FamilyRecord());
				family = &families->back();
				for (int n = 0;; n++) {
					const std::string name = pattern_string(p, FC_FAMILY, n);
					if (name.empty()) {
						break;
					}
					std::string lang = pattern_string(p, FC_FAMILYLANG, n);
					if (lang == "en" || lang.empty()) {
						lang = "en-us";
					}
					family->names.push_back({ to_utf16(lang), to_utf16(name) });
				}
			}
			FontRecord font;
			font.file = file;
			int value = 0;
			if (FcPatternGetInteger(p, FC_WEIGHT, 0, &value) == FcResultMatch) {
				font.weight = FcWeightToOpenType(value);
			}
			if (FcPatternGetInteger(p, FC_WIDTH, 0, &value) == FcResultMatch) {
				font.stretch = stretch_of_width(value);
			}
			if (FcPatternGetInteger(p, FC_SLANT, 0, &value) == FcResultMatch) {
				font.style = style_of_slant(value);
			}
			family->fonts.push_back(font);
		}
		FcFontSetDestroy(set);
	});
	return families;
}

template <typename T>
T *answer(T *p_object, void **r_object) {
	*r_object = p_object;
	p_object->AddRef();
	return p_object;
}

// Every object here answers for IUnknown and its own interface only.
#define QUERY_INTERFACE(m_interface, m_iid)                                      \
	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {         \
		if (p_iid == IID_IUnknown || p_iid == m_iid) {                           \
			answer(static_cast<m_interface *>(this), r_object);                  \
			return S_OK;                                                         \
		}                                                                        \
		*r_object = nullptr;                                                     \
		return E_NOINTERFACE;                                                    \
	}

const IID IID_NONE = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 1 } };

class LocalLoader : public ComObject<IDWriteLocalFontFileLoader> {
public:
	QUERY_INTERFACE(IDWriteLocalFontFileLoader, IID_IDWriteLocalFontFileLoader)
	HRESULT GetFilePathFromKey(const void *p_key, UINT32 p_key_size, WCHAR *r_path, UINT32 p_path_size) override {
		const std::u16string path = native_path(std::string(static_cast<const char *>(p_key), p_key_size));
		if (!r_path || path.size() + 1 > p_path_size) {
			return E_INVALIDARG;
		}
		std::copy(path.begin(), path.end(), r_path);
		r_path[path.size()] = 0;
		return S_OK;
	}
};

class FontFile : public ComObject<IDWriteFontFile> {
	std::string path;

public:
	explicit FontFile(const std::string &p_path) :
			path(p_path) {}
	QUERY_INTERFACE(IDWriteFontFile, IID_NONE)
	HRESULT GetReferenceKey(const void **r_key, UINT32 *r_key_size) override {
		*r_key = path.data();
		*r_key_size = UINT32(path.size());
		return S_OK;
	}
	HRESULT GetLoader(IDWriteFontFileLoader **r_loader) override {
		*r_loader = new LocalLoader;
		return S_OK;
	}
};

class FontFace : public ComObject<IDWriteFontFace> {
	std::string file;

public:
	explicit FontFace(const std::string &p_file) :
			file(p_file) {}
	QUERY_INTERFACE(IDWriteFontFace, IID_NONE)
	HRESULT GetFiles(UINT32 *r_count, IDWriteFontFile **r_files) override {
		if (r_files) {
			if (*r_count < 1) {
				return E_INVALIDARG;
			}
			r_files[0] = new FontFile(file);
		}
		*r_count = 1;
		return S_OK;
	}
};

class Font : public ComObject<IDWriteFont> {
	std::string file;

public:
	explicit Font(const std::string &p_file) :
			file(p_file) {}
	QUERY_INTERFACE(IDWriteFont, IID_NONE)
	HRESULT CreateFontFace(IDWriteFontFace **r_face) override {
		*r_face = new FontFace(file);
		return S_OK;
	}
};

class LocalizedStrings : public ComObject<IDWriteLocalizedStrings> {
	std::vector<std::pair<std::u16string, std::u16string>> names;

public:
	explicit LocalizedStrings(const std::vector<std::pair<std::u16string, std::u16string>> &p_names) :
			names(p_names) {}
	QUERY_INTERFACE(IDWriteLocalizedStrings, IID_NONE)
	HRESULT FindLocaleName(LPCWSTR p_locale, UINT32 *r_index, BOOL *r_exists) override {
		const std::u16string wanted = lower(p_locale ? p_locale : u"");
		*r_exists = FALSE;
		*r_index = UINT32(-1);
		for (size_t i = 0; i < names.size(); i++) {
			if (lower(names[i].first) == wanted) {
				*r_index = UINT32(i);
				*r_exists = TRUE;
				break;
			}
		}
		return S_OK;
	}
	HRESULT GetStringLength(UINT32 p_index, UINT32 *r_length) override {
		if (p_index >= names.size()) {
			return E_INVALIDARG;
		}
		*r_length = UINT32(names[p_index].second.size());
		return S_OK;
	}
	HRESULT GetString(UINT32 p_index, WCHAR *r_buffer, UINT32 p_size) override {
		if (p_index >= names.size() || names[p_index].second.size() + 1 > p_size) {
			return E_INVALIDARG;
		}
		const std::u16string &name = names[p_index].second;
		std::copy(name.begin(), name.end(), r_buffer);
		r_buffer[name.size()] = 0;
		return S_OK;
	}
};

class FontFamily : public ComObject<IDWriteFontFamily> {
	const FamilyRecord &family;

public:
	explicit FontFamily(const FamilyRecord &p_family) :
			family(p_family) {}
	QUERY_INTERFACE(IDWriteFontFamily, IID_NONE)
	HRESULT GetFamilyNames(IDWriteLocalizedStrings **r_names) override {
		*r_names = new LocalizedStrings(family.names);
		return S_OK;
	}
	HRESULT GetFirstMatchingFont(DWRITE_FONT_WEIGHT p_weight, DWRITE_FONT_STRETCH p_stretch, DWRITE_FONT_STYLE p_style, IDWriteFont **r_font) override {
		if (family.fonts.empty()) {
			*r_font = nullptr;
			return E_FAIL;
		}
		// Closest stretch first, then the slant (italic and oblique are
		// nearer each other than to upright), then the weight.
		auto slant_distance = [&](int p_font_style) {
			if (p_font_style == int(p_style)) {
				return 0;
			}
			return p_font_style != DWRITE_FONT_STYLE_NORMAL && int(p_style) != DWRITE_FONT_STYLE_NORMAL ? 1 : 2;
		};
		auto distance = [&](const FontRecord &f) {
			return std::make_tuple(std::abs(f.stretch - int(p_stretch)), slant_distance(f.style), std::abs(f.weight - int(p_weight)));
		};
		const FontRecord *best = &family.fonts[0];
		for (const FontRecord &f : family.fonts) {
			if (distance(f) < distance(*best)) {
				best = &f;
			}
		}
		*r_font = new Font(best->file);
		return S_OK;
	}
};

class FontCollection : public ComObject<IDWriteFontCollection> {
	const std::vector<FamilyRecord> &families;

public:
	explicit FontCollection(const std::vector<FamilyRecord> &p_families) :
			families(p_families) {}
	QUERY_INTERFACE(IDWriteFontCollection, IID_NONE)
	UINT32 GetFontFamilyCount() override { return UINT32(families.size()); }
	HRESULT GetFontFamily(UINT32 p_index, IDWriteFontFamily **r_family) override {
		if (p_index >= families.size()) {
			*r_family = nullptr;
			return E_INVALIDARG;
		}
		*r_family = new FontFamily(families[p_index]);
		return S_OK;
	}
	HRESULT FindFamilyName(LPCWSTR p_name, UINT32 *r_index, BOOL *r_exists) override {
		const std::u16string wanted = lower(p_name ? p_name : u"");
		*r_exists = FALSE;
		*r_index = UINT32(-1);
		for (size_t i = 0; i < families.size(); i++) {
			for (const std::pair<std::u16string, std::u16string> &n : families[i].names) {
				if (lower(n.second) == wanted) {
					*r_index = UINT32(i);
					*r_exists = TRUE;
					return S_OK;
				}
			}
		}
		return S_OK;
	}
};

class NumberSubstitution : public ComObject<IDWriteNumberSubstitution> {
public:
	QUERY_INTERFACE(IDWriteNumberSubstitution, IID_NONE)
};

// The code point at p_text (a surrogate pair counts once); r_units its size.
uint32_t code_point(const WCHAR *p_text, UINT32 p_length, UINT32 &r_units) {
	const uint32_t c = p_text[0];
	if (c >= 0xD800 && c < 0xDC00 && p_length > 1 && p_text[1] >= 0xDC00 && p_text[1] < 0xE000) {
		r_units = 2;
		return 0x10000 + ((c - 0xD800) << 10) + (p_text[1] - 0xDC00);
	}
	r_units = 1;
	return c;
}

class FontFallback : public ComObject<IDWriteFontFallback> {
public:
	QUERY_INTERFACE(IDWriteFontFallback, IID_NONE)
	HRESULT MapCharacters(IDWriteTextAnalysisSource *p_source, UINT32 p_position, UINT32 p_length, IDWriteFontCollection *, LPCWSTR p_family, DWRITE_FONT_WEIGHT p_weight, DWRITE_FONT_STYLE p_style, DWRITE_FONT_STRETCH p_stretch, UINT32 *r_mapped_length, IDWriteFont **r_mapped_font, FLOAT *r_scale) override {
		*r_mapped_length = 0;
		*r_mapped_font = nullptr;
		*r_scale = 1.0f;
		const WCHAR *text = nullptr;
		UINT32 available = 0;
		if (!p_source || FAILED(p_source->GetTextAtPosition(p_position, &text, &available)) || !text || !available) {
			return E_INVALIDARG;
		}
		available = std::min(available, p_length);
		UINT32 units = 0;
		const uint32_t first = code_point(text, available, units);

		FcPattern *pattern = FcPatternCreate();
		FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(to_utf8(p_family ? p_family : u"").c_str()));
		FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(int(p_weight)));
		FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTHS[std::clamp(int(p_stretch), 1, 9) - 1]);
		FcPatternAddInteger(pattern, FC_SLANT, p_style == DWRITE_FONT_STYLE_ITALIC ? FC_SLANT_ITALIC : (p_style == DWRITE_FONT_STYLE_OBLIQUE ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN));
		FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result = FcResultNoMatch;
		FcFontSet *sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
		FcPatternDestroy(pattern);
		if (!sorted) {
			return E_FAIL;
		}
		HRESULT hr = E_FAIL;
		for (int i = 0; i < sorted->nfont; i++) {
			FcCharSet *charset = nullptr;
			if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, first)) {
				continue;
			}
			const std::string file = pattern_string(sorted->fonts[i], FC_FILE);
			if (file.empty()) {
				continue;
			}
			UINT32 mapped = 0;
			while (mapped < available) {
				UINT32 step = 0;
				if (!FcCharSetHasChar(charset, code_point(text + mapped, available - mapped, step))) {
					break;
				}
				mapped += step;
			}
			*r_mapped_length = mapped;
			*r_mapped_font = new Font(file);
			hr = S_OK;
			break;
		}
		FcFontSetDestroy(sorted);
		return hr;
	}
};

class Factory : public ComObject<IDWriteFactory2> {
	const std::vector<FamilyRecord> &families;

public:
	explicit Factory(const std::vector<FamilyRecord> &p_families) :
			families(p_families) {}
	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_IUnknown || p_iid == IID_IDWriteFactory || p_iid == IID_IDWriteFactory2) {
			answer(static_cast<IDWriteFactory2 *>(this), r_object);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT GetSystemFontCollection(IDWriteFontCollection **r_collection, BOOL) override {
		*r_collection = new FontCollection(families);
		return S_OK;
	}
	HRESULT CreateNumberSubstitution(DWRITE_NUMBER_SUBSTITUTION_METHOD, LPCWSTR, BOOL, IDWriteNumberSubstitution **r_substitution) override {
		*r_substitution = new NumberSubstitution;
		return S_OK;
	}
	HRESULT GetSystemFontFallback(IDWriteFontFallback **r_fallback) override {
		*r_fallback = new FontFallback;
		return S_OK;
	}
};

} // namespace

HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE, const IID &p_iid, IUnknown **r_factory) {
	*r_factory = nullptr;
	std::vector<FamilyRecord> *families = load_families();
	if (!families) {
		return E_FAIL;
	}
	Factory *factory = new Factory(*families);
	const HRESULT hr = factory->QueryInterface(p_iid, reinterpret_cast<void **>(r_factory));
	factory->Release();
	return hr;
}
