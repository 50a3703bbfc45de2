// OS_Windows: memory figures and the data pack embedded in the executable.
#include "platform/windows/os_windows.h"

#include "core/io/file_access.h"

Dictionary OS_Windows::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;

	PERFORMANCE_INFORMATION pref_info = {};
	pref_info.cb = sizeof(pref_info);
	K32GetPerformanceInfo(&pref_info, sizeof(pref_info));
	uintptr_t stack_low = 0;
	uintptr_t stack_high = 0;
	GetCurrentThreadStackLimits(&stack_low, &stack_high);

	const uint64_t physical = uint64_t(pref_info.PageSize) * pref_info.PhysicalTotal;
	const uint64_t free = uint64_t(pref_info.PageSize) * pref_info.PhysicalAvailable;
	// Knowingly the commit limit, not the free physical memory.
	const uint64_t available = uint64_t(pref_info.PageSize) * pref_info.CommitLimit;
	const uint64_t stack = uint64_t(stack_high - stack_low);
	if (physical) {
		meminfo["physical"] = int64_t(physical);
	}
	if (free) {
		meminfo["free"] = int64_t(free);
	}
	if (available) {
		meminfo["available"] = int64_t(available);
	}
	if (stack) {
		meminfo["stack"] = int64_t(stack);
	}
	return meminfo;
}

uint64_t OS_Windows::get_embedded_pack_offset() const {
	return find_pack_section_offset(get_executable_path());
}

uint64_t find_pack_section_offset(const String &p_executable) {
	Ref<FileAccess> f = FileAccess::open(p_executable, FileAccess::READ);
	if (f.is_null()) {
		return 0;
	}
	uint8_t ident[16] = {};
	if (f->get_buffer(ident, 16) != 16 || memcmp(ident, "\x7f"
											  "ELF",
									   4) != 0 ||
			ident[4] != 2 || ident[5] != 1) {
		// Only 64-bit little-endian images are read.
		return 0;
	}
	f->seek(0x28);
	const uint64_t section_offset = f->get_64();
	f->seek(0x3A);
	const uint16_t entry_size = f->get_16();
	const uint16_t count = f->get_16();
	const uint16_t names_index = f->get_16();
	const uint64_t length = f->get_length();
	if (entry_size < 0x40 || names_index >= count || section_offset + uint64_t(count) * entry_size > length) {
		return 0;
	}
	f->seek(section_offset + uint64_t(names_index) * entry_size + 0x18);
	const uint64_t names_offset = f->get_64();
	for (uint16_t i = 0; i < count; i++) {
		const uint64_t header = section_offset + uint64_t(i) * entry_size;
		f->seek(header);
		const uint32_t name = f->get_32();
		f->seek(header + 0x18);
		const uint64_t offset = f->get_64();
		if (names_offset + name + 4 > length) {
			continue;
		}
		f->seek(names_offset + name);
		char text[4] = {};
		f->get_buffer((uint8_t *)text, 4);
		if (memcmp(text, "pck", 4) == 0) {
			return offset;
		}
	}
	return 0;
}

String OS_Windows::get_system_ca_certificates() {
	HCERTSTORE cert_store = CertOpenSystemStoreA(0, "ROOT");
	ERR_FAIL_NULL_V_MSG(cert_store, String(), "Failed to read the root certificate store.");

	FILETIME now;
	GetSystemTimeAsFileTime(&now);
	String certs;
	PCCERT_CONTEXT context = nullptr;
	while ((context = CertEnumCertificatesInStore(cert_store, context))) {
		FILETIME disallowed;
		DWORD size = sizeof(disallowed);
		if (CertGetCertificateContextProperty(context, CERT_DISALLOWED_FILETIME_PROP_ID, &disallowed, &size) && CompareFileTime(&now, &disallowed) != -1) {
			continue;
		}
		DWORD length = 0;
		bool success = CryptBinaryToStringA(context->pbCertEncoded, context->cbCertEncoded, CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR, nullptr, &length);
		ERR_CONTINUE(!success);
		Vector<char> pem;
		pem.resize(length + 1);
		success = CryptBinaryToStringA(context->pbCertEncoded, context->cbCertEncoded, CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR, pem.ptrw(), &length);
		ERR_CONTINUE(!success);
		pem.write[length] = 0;
		certs += String(pem.ptr());
	}
	CertCloseStore(cert_store, 0);
	return certs;
}

String OS_Windows::get_unique_id() const {
	HW_PROFILE_INFOA HwProfInfo;
	ERR_FAIL_COND_V(!GetCurrentHwProfileA(&HwProfInfo), String());
	String id;
	id.append_utf8(HwProfInfo.szHwProfileGuid, int(strnlen(HwProfInfo.szHwProfileGuid, sizeof(HwProfInfo.szHwProfileGuid))));
	return id;
}

namespace {

// Locale code, primary language id, sublanguage id (0: the language's
// neutral row), searched in order.
struct LocaleRow {
	const char *locale;
	int main_lang;
	int sublang;
};

const LocaleRow LOCALE_ROWS[] = {
	{ "ar", 1, 0 }, { "ar_AE", 1, 14 }, { "ar_BH", 1, 15 }, { "ar_DZ", 1, 5 }, { "ar_EG", 1, 3 },
	{ "ar_IQ", 1, 2 }, { "ar_JO", 1, 11 }, { "ar_KW", 1, 13 }, { "ar_LB", 1, 12 }, { "ar_LY", 1, 4 },
	{ "ar_MA", 1, 6 }, { "ar_OM", 1, 8 }, { "ar_QA", 1, 16 }, { "ar_SA", 1, 1 }, { "ar_SY", 1, 10 },
	{ "ar_TN", 1, 7 }, { "ar_YE", 1, 9 }, { "be", 35, 0 }, { "be_BY", 35, 1 }, { "bg", 2, 0 },
	{ "bg_BG", 2, 1 }, { "ca", 3, 0 }, { "ca_ES", 3, 1 }, { "cs", 5, 0 }, { "cs_CZ", 5, 1 }, { "da", 6, 0 },
	{ "da_DK", 6, 1 }, { "de", 7, 0 }, { "de_AT", 7, 3 }, { "de_CH", 7, 2 }, { "de_DE", 7, 1 },
	{ "de_LU", 7, 4 }, { "el", 8, 0 }, { "el_GR", 8, 1 }, { "en", 9, 0 }, { "en_AU", 9, 3 }, { "en_CA", 9, 4 },
	{ "en_GB", 9, 2 }, { "en_IN", 9, 16 }, { "en_NZ", 9, 5 }, { "en_PH", 9, 13 }, { "en_SG", 9, 18 },
	{ "en_US", 9, 1 }, { "en_ZA", 9, 7 }, { "es", 10, 0 }, { "es_AR", 10, 11 }, { "es_BO", 10, 16 },
	{ "es_CL", 10, 13 }, { "es_CO", 10, 9 }, { "es_CR", 10, 5 }, { "es_DO", 10, 7 }, { "es_EC", 10, 12 },
	{ "es_ES", 10, 1 }, { "es_GT", 10, 4 }, { "es_HN", 10, 18 }, { "es_MX", 10, 2 }, { "es_NI", 10, 19 },
	{ "es_PA", 10, 6 }, { "es_PE", 10, 10 }, { "es_PR", 10, 20 }, { "es_PY", 10, 15 }, { "es_SV", 10, 17 },
	{ "es_US", 10, 21 }, { "es_UY", 10, 14 }, { "es_VE", 10, 8 }, { "et", 37, 0 }, { "et_EE", 37, 1 },
	{ "fi", 11, 0 }, { "fi_FI", 11, 1 }, { "fr", 12, 0 }, { "fr_BE", 12, 2 }, { "fr_CA", 12, 3 },
	{ "fr_CH", 12, 4 }, { "fr_FR", 12, 1 }, { "fr_LU", 12, 5 }, { "ga", 60, 0 }, { "ga_IE", 60, 2 },
	{ "hi", 57, 0 }, { "hi_IN", 57, 1 }, { "hr", 26, 0 }, { "hr_HR", 26, 1 }, { "hu", 14, 0 },
	{ "hu_HU", 14, 1 }, { "in", 33, 0 }, { "in_ID", 33, 1 }, { "is", 15, 0 }, { "is_IS", 15, 1 },
	{ "it", 16, 0 }, { "it_CH", 16, 2 }, { "it_IT", 16, 1 }, { "iw", 13, 0 }, { "iw_IL", 13, 1 },
	{ "ja", 17, 0 }, { "ja_JP", 17, 1 }, { "ko", 18, 0 }, { "ko_KR", 18, 1 }, { "lt", 39, 0 }, { "lv", 38, 0 },
	{ "lv_LV", 38, 1 }, { "mk", 47, 0 }, { "mk_MK", 47, 1 }, { "ms", 62, 0 }, { "ms_MY", 62, 1 },
	{ "mt", 58, 0 }, { "mt_MT", 58, 1 }, { "nl", 19, 0 }, { "nl_BE", 19, 2 }, { "nl_NL", 19, 1 },
	{ "no", 20, 0 }, { "no_NO", 20, 1 }, { "no_NO_NY", 20, 2 }, { "pl", 21, 0 }, { "pl_PL", 21, 1 },
	{ "pt", 22, 0 }, { "pt_BR", 22, 1 }, { "pt_PT", 22, 2 }, { "ro", 24, 0 }, { "ro_RO", 24, 1 },
	{ "ru", 25, 0 }, { "ru_RU", 25, 1 }, { "sk", 27, 0 }, { "sk_SK", 27, 1 }, { "sl", 36, 0 },
	{ "sl_SI", 36, 1 }, { "sq", 28, 0 }, { "sq_AL", 28, 1 }, { "sr", 26, 0 }, { "sv", 29, 0 },
	{ "sv_SE", 29, 1 }, { "th", 30, 0 }, { "th_TH", 30, 1 }, { "tr", 31, 0 }, { "tr_TR", 31, 1 },
	{ "uk", 34, 0 }, { "uk_UA", 34, 1 }, { "vi", 42, 0 }, { "vi_VN", 42, 1 }, { "zh", 4, 0 }, { "zh_CN", 4, 2 },
	{ "zh_HK", 4, 3 }, { "zh_SG", 4, 4 }, { "zh_TW", 4, 1 },
};

} // namespace

String OS_Windows::get_locale() const {
	const LANGID langid = GetUserDefaultUILanguage();
	const int main_lang = langid & 0x3FF;
	const int sublang = langid >> 10;
	const char *neutral = nullptr;
	for (const LocaleRow &row : LOCALE_ROWS) {
		if (row.main_lang != main_lang) {
			continue;
		}
		if (row.sublang == 0) {
			neutral = row.locale;
		} else if (row.sublang == sublang) {
			return String(row.locale).replace_char('-', '_');
		}
	}
	return neutral ? String(neutral).replace_char('-', '_') : String("en");
}
