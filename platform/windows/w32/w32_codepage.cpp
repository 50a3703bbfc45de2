// The stand-in's code-page conversions over iconv.
#include "platform/windows/w32/w32_internal.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

using namespace w32;

namespace {

struct CodePageName {
	UINT code_page;
	const char *name;
};

// Code pages whose iconv name is not "CP" + number.
const CodePageName NAMES[] = {
	{ 37, "IBM037" }, { 500, "IBM500" }, { 708, "ISO-8859-6" }, { 720, "CP720" }, { 858, "CP858" },
	{ 870, "IBM870" }, { 875, "CP875" }, { 932, "CP932" }, { 936, "CP936" }, { 949, "CP949" }, { 950, "CP950" },
	{ 1026, "IBM1026" }, { 1047, "IBM1047" }, { 1200, "UTF-16LE" }, { 1201, "UTF-16BE" }, { 1361, "JOHAB" },
	{ 10000, "MACINTOSH" }, { 10004, "MAC-ARABIC" }, { 10006, "MACGREEK" }, { 10007, "MAC-CYRILLIC" },
	{ 10029, "MAC-CENTRALEUROPE" }, { 10079, "MAC-IS" }, { 10081, "MACTURKISH" }, { 10082, "MACCROATIAN" },
	{ 12000, "UTF-32LE" }, { 12001, "UTF-32BE" }, { 20127, "ASCII" }, { 20273, "IBM273" }, { 20277, "IBM277" },
	{ 20278, "IBM278" }, { 20280, "IBM280" }, { 20284, "IBM284" }, { 20285, "IBM285" }, { 20290, "IBM290" },
	{ 20297, "IBM297" }, { 20420, "IBM420" }, { 20423, "IBM423" }, { 20424, "IBM424" }, { 20866, "KOI8-R" },
	{ 20871, "IBM871" }, { 20880, "IBM880" }, { 20905, "IBM905" }, { 21866, "KOI8-U" }, { 28591, "ISO-8859-1" },
	{ 28592, "ISO-8859-2" }, { 28593, "ISO-8859-3" }, { 28594, "ISO-8859-4" }, { 28595, "ISO-8859-5" },
	{ 28596, "ISO-8859-6" }, { 28597, "ISO-8859-7" }, { 28598, "ISO-8859-8" }, { 28599, "ISO-8859-9" },
	{ 28603, "ISO-8859-13" }, { 28605, "ISO-8859-15" }, { 38598, "ISO-8859-8" }, { 50220, "ISO-2022-JP" },
	{ 50221, "ISO-2022-JP" }, { 50222, "ISO-2022-JP" }, { 50225, "ISO-2022-KR" }, { 51932, "EUC-JP" },
	{ 51936, "EUC-CN" }, { 51949, "EUC-KR" }, { 52936, "HZ" }, { 54936, "GB18030" }, { 65000, "UTF-7" },
	{ 65001, "UTF-8" },
};

std::string charset_of(UINT p_code_page) {
	if (p_code_page == CP_ACP || p_code_page == CP_OEMCP || p_code_page == CP_MACCP || p_code_page == CP_THREAD_ACP) {
		const char *codeset = nl_langinfo(CODESET);
		return codeset && *codeset ? codeset : "UTF-8";
	}
	for (const CodePageName &n : NAMES) {
		if (n.code_page == p_code_page) {
			return n.name;
		}
	}
	return "CP" + std::to_string(p_code_page);
}

// Converts p_in (p_in_size bytes) from one charset to another; invalid input
// units become p_replacement (in the target charset) and are skipped by
// p_unit bytes. False when iconv knows either charset not.
bool convert(const std::string &p_from, const std::string &p_to, const char *p_in, size_t p_in_size, size_t p_unit, const std::string &p_replacement, std::string &r_out) {
	iconv_t cd = iconv_open(p_to.c_str(), p_from.c_str());
	if (cd == (iconv_t)-1) {
		return false;
	}
	char *in = const_cast<char *>(p_in);
	size_t in_left = p_in_size;
	char buf[4096];
	while (in_left > 0) {
		char *out = buf;
		size_t out_left = sizeof(buf);
		const size_t r = iconv(cd, &in, &in_left, &out, &out_left);
		r_out.append(buf, sizeof(buf) - out_left);
		if (r == (size_t)-1) {
			if (errno == E2BIG) {
				continue;
			}
			// Invalid or cut-off input: the default character, then on.
			r_out += p_replacement;
			const size_t skip = std::min(p_unit, in_left);
			in += skip;
			in_left -= skip;
			iconv(cd, nullptr, nullptr, nullptr, nullptr);
		}
	}
	char *out = buf;
	size_t out_left = sizeof(buf);
	iconv(cd, nullptr, nullptr, &out, &out_left);
	r_out.append(buf, sizeof(buf) - out_left);
	iconv_close(cd);
	return true;
}

} // namespace

int MultiByteToWideChar(UINT p_code_page, DWORD, const char *p_bytes, int p_count, LPWSTR r_wide, int p_wide_count) {
	if (!p_bytes || p_count == 0 || p_count < -1 || p_wide_count < 0) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	const size_t size = p_count == -1 ? strlen(p_bytes) + 1 : size_t(p_count);
	std::string out;
	const char replacement[2] = { char(0xFD), char(0xFF) };
	if (!convert(charset_of(p_code_page), "UTF-16LE", p_bytes, size, 1, std::string(replacement, 2), out)) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	const int units = int(out.size() / 2);
	if (p_wide_count == 0) {
		return units;
	}
	if (p_wide_count < units) {
		fail(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	memcpy(r_wide, out.data(), size_t(units) * 2);
	return units;
}

int WideCharToMultiByte(UINT p_code_page, DWORD, LPCWSTR p_wide, int p_count, char *r_bytes, int p_byte_count, const char *p_default_char, BOOL *r_used_default) {
	if (!p_wide || p_count == 0 || p_count < -1 || p_byte_count < 0) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	size_t units = 0;
	if (p_count == -1) {
		while (p_wide[units]) {
			units++;
		}
		units++;
	} else {
		units = size_t(p_count);
	}
	const std::string charset = charset_of(p_code_page);
	std::string replacement = p_default_char ? p_default_char : "?";
	std::string out;
	if (!convert("UTF-16LE", charset, (const char *)p_wide, units * 2, 2, replacement, out)) {
		fail(ERROR_INVALID_PARAMETER);
		return 0;
	}
	if (r_used_default) {
		*r_used_default = FALSE;
	}
	if (p_byte_count == 0) {
		return int(out.size());
	}
	if (p_byte_count < int(out.size())) {
		fail(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	memcpy(r_bytes, out.data(), out.size());
	return int(out.size());
}
