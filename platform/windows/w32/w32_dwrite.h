// The stand-in's font services, shaped as the system's DirectWrite, over
// fontconfig: the system collection is fontconfig's list of installed
// fonts grouped by family; a family's localized names are fontconfig's
// family names with their languages ("en" answers as "en-us"); matching
// picks, within one family, the closest stretch, then slant, then weight;
// font files are local files (their paths come from the local loader). The
// fallback maps text to the first font fontconfig sorts for the family that
// covers the text's first character, and counts how many characters from
// the start it covers.
// Objects are reference counted; any thread may use them (fontconfig's
// configuration is loaded once and only read).
#pragma once

#include "platform/windows/w32/w32_com.h"

typedef uint32_t UINT32;
typedef float FLOAT;

enum DWRITE_FACTORY_TYPE {
	DWRITE_FACTORY_TYPE_SHARED = 0,
};
enum DWRITE_FONT_WEIGHT {
	DWRITE_FONT_WEIGHT_THIN = 100,
	DWRITE_FONT_WEIGHT_EXTRA_LIGHT = 200,
	DWRITE_FONT_WEIGHT_LIGHT = 300,
	DWRITE_FONT_WEIGHT_SEMI_LIGHT = 350,
	DWRITE_FONT_WEIGHT_NORMAL = 400,
	DWRITE_FONT_WEIGHT_MEDIUM = 500,
	DWRITE_FONT_WEIGHT_SEMI_BOLD = 600,
	DWRITE_FONT_WEIGHT_BOLD = 700,
	DWRITE_FONT_WEIGHT_EXTRA_BOLD = 800,
	DWRITE_FONT_WEIGHT_BLACK = 900,
	DWRITE_FONT_WEIGHT_EXTRA_BLACK = 950,
};
enum DWRITE_FONT_STRETCH {
	DWRITE_FONT_STRETCH_UNDEFINED = 0,
	DWRITE_FONT_STRETCH_ULTRA_CONDENSED = 1,
	DWRITE_FONT_STRETCH_EXTRA_CONDENSED = 2,
	DWRITE_FONT_STRETCH_CONDENSED = 3,
	DWRITE_FONT_STRETCH_SEMI_CONDENSED = 4,
	DWRITE_FONT_STRETCH_NORMAL = 5,
	DWRITE_FONT_STRETCH_SEMI_EXPANDED = 6,
	DWRITE_FONT_STRETCH_EXPANDED = 7,
	DWRITE_FONT_STRETCH_EXTRA_EXPANDED = 8,
	DWRITE_FONT_STRETCH_ULTRA_EXPANDED = 9,
};
enum DWRITE_FONT_STYLE {
	DWRITE_FONT_STYLE_NORMAL = 0,
	DWRITE_FONT_STYLE_OBLIQUE = 1,
	DWRITE_FONT_STYLE_ITALIC = 2,
};
enum DWRITE_NUMBER_SUBSTITUTION_METHOD {
	DWRITE_NUMBER_SUBSTITUTION_METHOD_NONE = 4,
};
enum DWRITE_READING_DIRECTION {
	DWRITE_READING_DIRECTION_LEFT_TO_RIGHT = 0,
	DWRITE_READING_DIRECTION_RIGHT_TO_LEFT = 1,
};

class IDWriteLocalizedStrings : public IUnknown {
public:
	virtual HRESULT FindLocaleName(LPCWSTR p_locale, UINT32 *r_index, BOOL *r_exists) = 0;
	virtual HRESULT GetStringLength(UINT32 p_index, UINT32 *r_length) = 0;
	virtual HRESULT GetString(UINT32 p_index, WCHAR *r_buffer, UINT32 p_size) = 0;
};

class IDWriteFontFileLoader : public IUnknown {};

class IDWriteLocalFontFileLoader : public IDWriteFontFileLoader {
public:
	virtual HRESULT GetFilePathFromKey(const void *p_key, UINT32 p_key_size, WCHAR *r_path, UINT32 p_path_size) = 0;
};

class IDWriteFontFile : public IUnknown {
public:
	virtual HRESULT GetReferenceKey(const void **r_key, UINT32 *r_key_size) = 0;
	virtual HRESULT GetLoader(IDWriteFontFileLoader **r_loader) = 0;
};

class IDWriteFontFace : public IUnknown {
public:
	// With r_files null, r_count receives the count.
	virtual HRESULT GetFiles(UINT32 *r_count, IDWriteFontFile **r_files) = 0;
};

class IDWriteFont : public IUnknown {
public:
	virtual HRESULT CreateFontFace(IDWriteFontFace **r_face) = 0;
};

class IDWriteFontFamily : public IUnknown {
public:
	virtual HRESULT GetFamilyNames(IDWriteLocalizedStrings **r_names) = 0;
	virtual HRESULT GetFirstMatchingFont(DWRITE_FONT_WEIGHT p_weight, DWRITE_FONT_STRETCH p_stretch, DWRITE_FONT_STYLE p_style, IDWriteFont **r_font) = 0;
};

class IDWriteFontCollection : public IUnknown {
public:
	virtual UINT32 GetFontFamilyCount() = 0;
	virtual HRESULT GetFontFamily(UINT32 p_index, IDWriteFontFamily **r_family) = 0;
	// Case-insensitive.
	virtual HRESULT FindFamilyName(LPCWSTR p_name, UINT32 *r_index, BOOL *r_exists) = 0;
};

class IDWriteNumberSubstitution : public IUnknown {};

class IDWriteTextAnalysisSource : public IUnknown {
public:
	virtual HRESULT GetTextAtPosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) = 0;
	virtual HRESULT GetTextBeforePosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) = 0;
	virtual DWRITE_READING_DIRECTION GetParagraphReadingDirection() = 0;
	virtual HRESULT GetLocaleName(UINT32 p_position, UINT32 *r_length, const WCHAR **r_locale) = 0;
	virtual HRESULT GetNumberSubstitution(UINT32 p_position, UINT32 *r_length, IDWriteNumberSubstitution **r_substitution) = 0;
};

class IDWriteFontFallback : public IUnknown {
public:
	virtual HRESULT MapCharacters(IDWriteTextAnalysisSource *p_source, UINT32 p_position, UINT32 p_length, IDWriteFontCollection *p_collection, LPCWSTR p_family, DWRITE_FONT_WEIGHT p_weight, DWRITE_FONT_STYLE p_style, DWRITE_FONT_STRETCH p_stretch, UINT32 *r_mapped_length, IDWriteFont **r_mapped_font, FLOAT *r_scale) = 0;
};

class IDWriteFactory : public IUnknown {
public:
	virtual HRESULT GetSystemFontCollection(IDWriteFontCollection **r_collection, BOOL p_check_for_updates) = 0;
	virtual HRESULT CreateNumberSubstitution(DWRITE_NUMBER_SUBSTITUTION_METHOD p_method, LPCWSTR p_locale, BOOL p_ignore_user_override, IDWriteNumberSubstitution **r_substitution) = 0;
};

class IDWriteFactory2 : public IDWriteFactory {
public:
	virtual HRESULT GetSystemFontFallback(IDWriteFontFallback **r_fallback) = 0;
};

extern const IID IID_IDWriteFactory;
extern const IID IID_IDWriteFactory2;
extern const IID IID_IDWriteLocalFontFileLoader;
extern const IID IID_IDWriteTextAnalysisSource;

// Fails (E_FAIL) when fontconfig cannot load its configuration.
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE p_type, const IID &p_iid, IUnknown **r_factory);
