// System fonts: the installed families, the file of a family in a given
// weight, stretch and slant, and the fallback files for a text.
#include "platform/windows/os_windows.h"

#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "platform/windows/w32/w32_dwrite.h"
#include "servers/text/text_server.h"

#include <atomic>

namespace {

// The generic CSS families and the families that stand for them.
String font_alias(const String &p_name) {
	const String lower = p_name.to_lower();
	if (lower == "sans-serif") {
		return "Arial";
	}
	if (lower == "serif") {
		return "Times New Roman";
	}
	if (lower == "monospace") {
		return "Courier New";
	}
	if (lower == "cursive") {
		return "Comic Sans MS";
	}
	if (lower == "fantasy") {
		return "Gabriola";
	}
	return p_name;
}

String from_wide(const WCHAR *p_text) {
	String s;
	s.append_utf16(p_text);
	return s;
}

// One text for one fallback query, on the stack of the query.
class FallbackTextAnalysisSource : public IDWriteTextAnalysisSource {
	std::atomic<ULONG> ref_count{ 1 };
	Char16String text;
	Char16String locale;
	IDWriteNumberSubstitution *number_substitution = nullptr;
	bool rtl = false;

public:
	FallbackTextAnalysisSource(const Char16String &p_text, const Char16String &p_locale, IDWriteNumberSubstitution *p_number_substitution, bool p_rtl) :
			text(p_text), locale(p_locale), number_substitution(p_number_substitution), rtl(p_rtl) {}
	~FallbackTextAnalysisSource() override = default;

	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_IUnknown || p_iid == IID_IDWriteTextAnalysisSource) {
			*r_object = static_cast<IDWriteTextAnalysisSource *>(this);
			AddRef();
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ++ref_count; }
	// Lives on the stack: the count never deletes it.
	ULONG Release() override { return --ref_count; }

	HRESULT GetTextAtPosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) override {
		if (p_position >= UINT32(text.length())) {
			*r_text = nullptr;
			*r_length = 0;
			return S_OK;
		}
		*r_text = reinterpret_cast<const WCHAR *>(text.get_data()) + p_position;
		*r_length = UINT32(text.length()) - p_position;
		return S_OK;
	}
	HRESULT GetTextBeforePosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) override {
		if (p_position == 0 || p_position > UINT32(text.length())) {
			*r_text = nullptr;
			*r_length = 0;
			return S_OK;
		}
		*r_text = reinterpret_cast<const WCHAR *>(text.get_data());
		*r_length = p_position;
		return S_OK;
	}
	DWRITE_READING_DIRECTION GetParagraphReadingDirection() override {
		return rtl ? DWRITE_READING_DIRECTION_RIGHT_TO_LEFT : DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
	}
	HRESULT GetLocaleName(UINT32 p_position, UINT32 *r_length, const WCHAR **r_locale) override {
		*r_locale = reinterpret_cast<const WCHAR *>(locale.get_data());
		*r_length = p_position < UINT32(text.length()) ? UINT32(text.length()) - p_position : 0;
		return S_OK;
	}
	HRESULT GetNumberSubstitution(UINT32 p_position, UINT32 *r_length, IDWriteNumberSubstitution **r_substitution) override {
		*r_substitution = number_substitution;
		if (number_substitution) {
			number_substitution->AddRef();
		}
		*r_length = p_position < UINT32(text.length()) ? UINT32(text.length()) - p_position : 0;
		return S_OK;
	}
};

// The path of a font file from its local loader, with "/" separators and
// the file name as stored on disk; empty when the path cannot be had.
String font_file_path(IDWriteFontFile *p_file) {
	IDWriteFontFileLoader *loader = nullptr;
	if (FAILED(p_file->GetLoader(&loader)) || !loader) {
		return String();
	}
	String path;
	const void *key = nullptr;
	UINT32 key_size = 0;
	IDWriteLocalFontFileLoader *local = nullptr;
	if (SUCCEEDED(p_file->GetReferenceKey(&key, &key_size)) && SUCCEEDED(loader->QueryInterface(IID_IDWriteLocalFontFileLoader, reinterpret_cast<void **>(&local))) && local) {
		Vector<WCHAR> buffer;
		buffer.resize(32767);
		if (SUCCEEDED(local->GetFilePathFromKey(key, key_size, buffer.ptrw(), UINT32(buffer.size())))) {
			path = from_wide(buffer.ptr()).replace("\\", "/");
			WIN32_FIND_DATAW found = {};
			HANDLE find = FindFirstFileExW(buffer.ptr(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0);
			if (find != INVALID_HANDLE_VALUE) {
				const String stored = from_wide(found.cFileName);
				if (!stored.is_empty()) {
					path = path.get_base_dir().path_join(stored);
				}
				FindClose(find);
			}
		}
		local->Release();
	}
	loader->Release();
	return path;
}

// The paths of a font's files, in face order.
Vector<String> font_paths(IDWriteFont *p_font, bool p_first_only) {
	Vector<String> paths;
	IDWriteFontFace *face = nullptr;
	if (FAILED(p_font->CreateFontFace(&face)) || !face) {
		return paths;
	}
	UINT32 count = 0;
	if (SUCCEEDED(face->GetFiles(&count, nullptr)) && count) {
		Vector<IDWriteFontFile *> files;
		files.resize(count);
		if (SUCCEEDED(face->GetFiles(&count, files.ptrw()))) {
			for (UINT32 i = 0; i < count; i++) {
				const String path = (p_first_only && !paths.is_empty()) ? String() : font_file_path(files[i]);
				if (!path.is_empty()) {
					paths.push_back(path);
				}
				files[i]->Release();
			}
		}
	}
	face->Release();
	return paths;
}

} // namespace

int OS_Windows::font_weight_to_dwrite(int p_weight) {
	static constexpr int LIMITS[] = { 150, 250, 325, 375, 450, 550, 650, 750, 850, 925 };
	static constexpr int WEIGHTS[] = { 100, 200, 300, 350, 400, 500, 600, 700, 800, 900 };
	for (int i = 0; i < 10; i++) {
		if (p_weight < LIMITS[i]) {
			return WEIGHTS[i];
		}
	}
	return 950;
}

int OS_Windows::font_stretch_to_dwrite(int p_stretch) {
	static constexpr int LIMITS[] = { 56, 69, 81, 93, 106, 137, 144, 162 };
	for (int i = 0; i < 8; i++) {
		if (p_stretch < LIMITS[i]) {
			return i + 1;
		}
	}
	return 9;
}

void OS_Windows::_initialize_fonts() {
	if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IID_IDWriteFactory, reinterpret_cast<IUnknown **>(&dwrite_factory))) && dwrite_factory) {
		if (SUCCEEDED(dwrite_factory->GetSystemFontCollection(&font_collection, FALSE)) && font_collection) {
			dwrite_init = true;
			if (SUCCEEDED(dwrite_factory->QueryInterface(IID_IDWriteFactory2, reinterpret_cast<void **>(&dwrite_factory2))) && dwrite_factory2) {
				if (SUCCEEDED(dwrite_factory2->GetSystemFontFallback(&system_font_fallback)) && system_font_fallback) {
					dwrite2_init = true;
				}
			}
		}
	}
	if (!dwrite_init) {
		print_verbose("Unable to load IDWriteFactory, system font support is disabled.");
	} else if (!dwrite2_init) {
		print_verbose("Unable to load IDWriteFactory2, automatic system font fallback is disabled.");
	}
}

void OS_Windows::_finalize_fonts() {
	IUnknown *objects[] = { dwrite_factory2, font_collection, system_font_fallback, dwrite_factory };
	for (IUnknown *object : objects) {
		if (object) {
			object->Release();
		}
	}
	dwrite_factory2 = nullptr;
	font_collection = nullptr;
	system_font_fallback = nullptr;
	dwrite_factory = nullptr;
	dwrite_init = false;
	dwrite2_init = false;
}

Vector<String> OS_Windows::get_system_fonts() const {
	Vector<String> names;
	if (!dwrite_init) {
		return names;
	}
	HashSet<String> seen;
	const UINT32 count = font_collection->GetFontFamilyCount();
	for (UINT32 i = 0; i < count; i++) {
		IDWriteFontFamily *family = nullptr;
		HRESULT hr = font_collection->GetFontFamily(i, &family);
		ERR_CONTINUE(((HRESULT)(hr) < 0) || family == nullptr);
		IDWriteLocalizedStrings *family_names = nullptr;
		hr = family->GetFamilyNames(&family_names);
		family->Release();
		ERR_CONTINUE(((HRESULT)(hr) < 0) || family_names == nullptr);
		UINT32 index = 0;
		BOOL exists = FALSE;
		UINT32 length = 0;
		hr = family_names->FindLocaleName(u"en-us", &index, &exists);
		if (SUCCEEDED(hr)) {
			hr = family_names->GetStringLength(index, &length);
		}
		Vector<WCHAR> buffer;
		if (SUCCEEDED(hr)) {
			buffer.resize(length + 1);
			hr = family_names->GetString(index, buffer.ptrw(), length + 1);
		}
		family_names->Release();
		ERR_CONTINUE((HRESULT)(hr) < 0);
		const String name = from_wide(buffer.ptr());
		if (!seen.has(name)) {
			seen.insert(name);
			names.push_back(name);
		}
	}
	return names;
}

String OS_Windows::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	if (!dwrite_init) {
		return String();
	}
	const String name = font_alias(p_font_name);
	UINT32 index = 0;
	BOOL exists = FALSE;
	if (FAILED(font_collection->FindFamilyName(reinterpret_cast<LPCWSTR>(name.utf16().get_data()), &index, &exists)) || !exists) {
		return String();
	}
	IDWriteFontFamily *family = nullptr;
	if (FAILED(font_collection->GetFontFamily(index, &family)) || !family) {
		return String();
	}
	IDWriteFont *font = nullptr;
	const HRESULT hr = family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT(font_weight_to_dwrite(p_weight)), DWRITE_FONT_STRETCH(font_stretch_to_dwrite(p_stretch)), p_italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, &font);
	family->Release();
	if (FAILED(hr) || !font) {
		return String();
	}
	const Vector<String> paths = font_paths(font, true);
	font->Release();
	return paths.is_empty() ? String() : paths[0];
}

Vector<String> OS_Windows::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	if (!dwrite2_init || !TextServerManager::get_singleton()) {
		return Vector<String>();
	}
	const String name = font_alias(p_font_name);
	// Right-to-left locales are not told apart yet: the text server cannot
	// answer that question.
	const bool rtl = false;
	const Char16String locale = p_locale.utf16();
	IDWriteNumberSubstitution *number_substitution = nullptr;
	const HRESULT hr = dwrite_factory->CreateNumberSubstitution(DWRITE_NUMBER_SUBSTITUTION_METHOD_NONE, reinterpret_cast<LPCWSTR>(locale.get_data()), TRUE, &number_substitution);
	ERR_FAIL_COND_V(((HRESULT)(hr) < 0) || number_substitution == nullptr, Vector<String>());

	const Char16String text = p_text.utf16();
	FallbackTextAnalysisSource source(text, locale, number_substitution, rtl);
	UINT32 mapped_length = 0;
	IDWriteFont *font = nullptr;
	FLOAT scale = 1.0f;
	const HRESULT mapped = system_font_fallback->MapCharacters(&source, 0, UINT32(text.length()), font_collection, reinterpret_cast<LPCWSTR>(name.utf16().get_data()), DWRITE_FONT_WEIGHT(font_weight_to_dwrite(p_weight)), p_italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH(font_stretch_to_dwrite(p_stretch)), &mapped_length, &font, &scale);
	number_substitution->Release();
	if (FAILED(mapped) || !font) {
		return Vector<String>();
	}
	const Vector<String> paths = font_paths(font, false);
	font->Release();
	return paths;
}
