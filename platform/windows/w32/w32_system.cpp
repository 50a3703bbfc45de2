// The stand-in's system information.
#include "platform/windows/w32/w32_internal.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <pthread.h>
#include <unistd.h>

BOOL K32GetPerformanceInfo(PERFORMANCE_INFORMATION *r_info, DWORD p_size) {
	if (!r_info || p_size < sizeof(PERFORMANCE_INFORMATION)) {
		return w32::fail(ERROR_INSUFFICIENT_BUFFER);
	}
	memset(r_info, 0, sizeof(*r_info));
	r_info->cb = sizeof(*r_info);
	const size_t page = size_t(sysconf(_SC_PAGESIZE));
	r_info->PageSize = page;
	FILE *f = fopen("/proc/meminfo", "r");
	if (!f) {
		return w32::fail_errno();
	}
	char key[64];
	unsigned long long kib = 0;
	while (fscanf(f, "%63s %llu kB\n", key, &kib) == 2) {
		const size_t pages = size_t(kib * 1024 / page);
		if (strcmp(key, "MemTotal:") == 0) {
			r_info->PhysicalTotal = pages;
		} else if (strcmp(key, "MemAvailable:") == 0) {
			r_info->PhysicalAvailable = pages;
		} else if (strcmp(key, "CommitLimit:") == 0) {
			r_info->CommitLimit = pages;
		} else if (strcmp(key, "Committed_AS:") == 0) {
			r_info->CommitTotal = pages;
		} else if (strcmp(key, "Cached:") == 0) {
			r_info->SystemCache = pages;
		}
	}
	fclose(f);
	return TRUE;
}

void GetCurrentThreadStackLimits(uintptr_t *r_low, uintptr_t *r_high) {
	*r_low = 0;
	*r_high = 0;
	pthread_attr_t attr;
	if (pthread_getattr_np(pthread_self(), &attr) != 0) {
		return;
	}
	void *base = nullptr;
	size_t size = 0;
	if (pthread_attr_getstack(&attr, &base, &size) == 0) {
		*r_low = uintptr_t(base);
		*r_high = uintptr_t(base) + size;
	}
	pthread_attr_destroy(&attr);
}

void OutputDebugStringW(LPCWSTR) {
}

BOOL GetCurrentHwProfileA(HW_PROFILE_INFOA *r_info) {
	memset(r_info, 0, sizeof(*r_info));
	FILE *f = fopen("/etc/machine-id", "r");
	if (!f) {
		return w32::fail_errno();
	}
	char id[64] = {};
	const bool ok = fgets(id, sizeof(id), f) != nullptr;
	fclose(f);
	if (!ok || strlen(id) < 32) {
		return w32::fail(ERROR_GEN_FAILURE);
	}
	snprintf(r_info->szHwProfileGuid, sizeof(r_info->szHwProfileGuid), "{%.8s-%.4s-%.4s-%.4s-%.12s}", id, id + 8, id + 12, id + 16, id + 20);
	return TRUE;
}

// --- Languages --------------------------------------------------------------------------------

namespace {

// The system's language identifiers (primary language in the low 10 bits,
// sublanguage above) of the POSIX locale names it knows; a bare language
// name stands for its main country.
struct LanguageId {
	const char *locale;
	LANGID id;
};

const LanguageId LANGUAGE_IDS[] = {
	{ "ar", 0x0401 }, { "ar_AE", 0x3801 }, { "ar_BH", 0x3c01 }, { "ar_DZ", 0x1401 }, { "ar_EG", 0x0c01 },
	{ "ar_IQ", 0x0801 }, { "ar_JO", 0x2c01 }, { "ar_KW", 0x3401 }, { "ar_LB", 0x3001 }, { "ar_LY", 0x1001 },
	{ "ar_MA", 0x1801 }, { "ar_OM", 0x2001 }, { "ar_QA", 0x4001 }, { "ar_SA", 0x0401 }, { "ar_SY", 0x2801 },
	{ "ar_TN", 0x1c01 }, { "ar_YE", 0x2401 }, { "be", 0x0423 }, { "be_BY", 0x0423 }, { "bg", 0x0402 },
	{ "bg_BG", 0x0402 }, { "ca", 0x0403 }, { "ca_ES", 0x0403 }, { "cs", 0x0405 }, { "cs_CZ", 0x0405 },
	{ "da", 0x0406 }, { "da_DK", 0x0406 }, { "de", 0x0407 }, { "de_AT", 0x0c07 }, { "de_CH", 0x0807 },
	{ "de_DE", 0x0407 }, { "de_LU", 0x1007 }, { "el", 0x0408 }, { "el_GR", 0x0408 }, { "en", 0x0409 },
	{ "en_AU", 0x0c09 }, { "en_CA", 0x1009 }, { "en_GB", 0x0809 }, { "en_IN", 0x4009 }, { "en_NZ", 0x1409 },
	{ "en_PH", 0x3409 }, { "en_SG", 0x4809 }, { "en_US", 0x0409 }, { "en_ZA", 0x1c09 }, { "es", 0x040a },
	{ "es_AR", 0x2c0a }, { "es_BO", 0x400a }, { "es_CL", 0x340a }, { "es_CO", 0x240a }, { "es_CR", 0x140a },
	{ "es_DO", 0x1c0a }, { "es_EC", 0x300a }, { "es_ES", 0x040a }, { "es_GT", 0x100a }, { "es_HN", 0x480a },
	{ "es_MX", 0x080a }, { "es_NI", 0x4c0a }, { "es_PA", 0x180a }, { "es_PE", 0x280a }, { "es_PR", 0x500a },
	{ "es_PY", 0x3c0a }, { "es_SV", 0x440a }, { "es_US", 0x540a }, { "es_UY", 0x380a }, { "es_VE", 0x200a },
	{ "et", 0x0425 }, { "et_EE", 0x0425 }, { "fi", 0x040b }, { "fi_FI", 0x040b }, { "fr", 0x040c },
	{ "fr_BE", 0x080c }, { "fr_CA", 0x0c0c }, { "fr_CH", 0x100c }, { "fr_FR", 0x040c }, { "fr_LU", 0x140c },
	{ "ga", 0x043c }, { "ga_IE", 0x083c }, { "hi", 0x0439 }, { "hi_IN", 0x0439 }, { "hr", 0x041a },
	{ "hr_HR", 0x041a }, { "hu", 0x040e }, { "hu_HU", 0x040e }, { "id", 0x0421 }, { "id_ID", 0x0421 },
	{ "is", 0x040f }, { "is_IS", 0x040f }, { "it", 0x0410 }, { "it_CH", 0x0810 }, { "it_IT", 0x0410 },
	{ "he", 0x040d }, { "he_IL", 0x040d }, { "ja", 0x0411 }, { "ja_JP", 0x0411 }, { "ko", 0x0412 },
	{ "ko_KR", 0x0412 }, { "lt", 0x0427 }, { "lv", 0x0426 }, { "lv_LV", 0x0426 }, { "mk", 0x042f },
	{ "mk_MK", 0x042f }, { "ms", 0x043e }, { "ms_MY", 0x043e }, { "mt", 0x043a }, { "mt_MT", 0x043a },
	{ "nl", 0x0413 }, { "nl_BE", 0x0813 }, { "nl_NL", 0x0413 }, { "nb", 0x0414 }, { "nb_NO", 0x0414 },
	{ "nn_NO", 0x0814 }, { "pl", 0x0415 }, { "pl_PL", 0x0415 }, { "pt", 0x0416 }, { "pt_BR", 0x0416 },
	{ "pt_PT", 0x0816 }, { "ro", 0x0418 }, { "ro_RO", 0x0418 }, { "ru", 0x0419 }, { "ru_RU", 0x0419 },
	{ "sk", 0x041b }, { "sk_SK", 0x041b }, { "sl", 0x0424 }, { "sl_SI", 0x0424 }, { "sq", 0x041c },
	{ "sq_AL", 0x041c }, { "sr", 0x081a }, { "sv", 0x041d }, { "sv_SE", 0x041d }, { "th", 0x041e },
	{ "th_TH", 0x041e }, { "tr", 0x041f }, { "tr_TR", 0x041f }, { "uk", 0x0422 }, { "uk_UA", 0x0422 },
	{ "vi", 0x042a }, { "vi_VN", 0x042a }, { "zh", 0x0404 }, { "zh_CN", 0x0804 }, { "zh_HK", 0x0c04 },
	{ "zh_SG", 0x1004 }, { "zh_TW", 0x0404 },
};

} // namespace

LANGID GetUserDefaultUILanguage() {
	const char *vars[] = { "LC_ALL", "LC_MESSAGES", "LANG" };
	std::string locale;
	for (const char *var : vars) {
		const char *value = getenv(var);
		if (value && *value) {
			locale = value;
			break;
		}
	}
	// "de_DE.UTF-8@euro" -> "de_DE".
	locale = locale.substr(0, locale.find_first_of(".@"));
	for (int pass = 0; pass < 2; pass++) {
		for (const LanguageId &l : LANGUAGE_IDS) {
			if (locale == l.locale) {
				return l.id;
			}
		}
		// Then the language alone.
		locale = locale.substr(0, locale.find('_'));
	}
	return 0x0409; // English (United States)
}

int GetLocaleInfoW(DWORD p_locale, DWORD p_type, LPWSTR r_data, int p_size) {
	for (const LanguageId &l : LANGUAGE_IDS) {
		const std::string locale = l.locale;
		const size_t underscore = locale.find('_');
		// A bare language row has no country: a later row of the id may.
		if (l.id != p_locale || (p_type == LOCALE_SISO3166CTRYNAME && underscore == std::string::npos)) {
			continue;
		}
		std::string part;
		if (p_type == LOCALE_SISO639LANGNAME) {
			part = locale.substr(0, underscore);
		} else if (p_type == LOCALE_SISO3166CTRYNAME) {
			part = locale.substr(underscore + 1);
		} else {
			break;
		}
		if (p_size == 0) {
			return int(part.size() + 1);
		}
		if (!r_data || p_size < int(part.size() + 1)) {
			SetLastError(ERROR_INSUFFICIENT_BUFFER);
			return 0;
		}
		for (size_t i = 0; i < part.size(); i++) {
			r_data[i] = WCHAR(part[i]);
		}
		r_data[part.size()] = 0;
		return int(part.size() + 1);
	}
	SetLastError(ERROR_INVALID_PARAMETER);
	return 0;
}
