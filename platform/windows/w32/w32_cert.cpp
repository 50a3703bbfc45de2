// The stand-in's certificate store over the system's CA bundle.
#include "platform/windows/w32/w32_internal.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

const char *const BUNDLE = "/etc/ssl/certs/ca-certificates.crt";
const char *const BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Store {
	std::vector<std::string> der;
	std::vector<CERT_CONTEXT> contexts;
};

std::string decode_base64(const std::string &p_text) {
	std::string out;
	uint32_t acc = 0;
	int bits = 0;
	for (char c : p_text) {
		const char *p = strchr(BASE64, c);
		if (!p || !c) {
			continue; // Line ends, padding.
		}
		acc = (acc << 6) | uint32_t(p - BASE64);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			out += char((acc >> bits) & 0xFF);
		}
	}
	return out;
}

std::string encode_base64(const BYTE *p_data, DWORD p_size) {
	std::string out;
	for (DWORD i = 0; i < p_size; i += 3) {
		const uint32_t n = (uint32_t(p_data[i]) << 16) | (i + 1 < p_size ? uint32_t(p_data[i + 1]) << 8 : 0) | (i + 2 < p_size ? p_data[i + 2] : 0);
		out += BASE64[(n >> 18) & 63];
		out += BASE64[(n >> 12) & 63];
		out += i + 1 < p_size ? BASE64[(n >> 6) & 63] : '=';
		out += i + 2 < p_size ? BASE64[n & 63] : '=';
	}
	return out;
}

} // namespace

HCERTSTORE CertOpenSystemStoreA(HANDLE, const char *p_store) {
	Store *store = new Store;
	if (p_store && strcmp(p_store, "ROOT") == 0) {
		std::ifstream bundle(BUNDLE);
		if (!bundle) {
			delete store;
			SetLastError(ERROR_FILE_NOT_FOUND);
			return nullptr;
		}
		std::string line;
		std::string body;
		bool inside = false;
		while (std::getline(bundle, line)) {
			if (line.rfind("-----BEGIN CERTIFICATE-----", 0) == 0) {
				inside = true;
				body.clear();
			} else if (line.rfind("-----END CERTIFICATE-----", 0) == 0) {
				if (inside) {
					store->der.push_back(decode_base64(body));
				}
				inside = false;
			} else if (inside) {
				body += line;
			}
		}
	}
	store->contexts.resize(store->der.size());
	for (size_t i = 0; i < store->der.size(); i++) {
		CERT_CONTEXT &c = store->contexts[i];
		c.dwCertEncodingType = 1; // X509_ASN_ENCODING
		c.pbCertEncoded = (BYTE *)store->der[i].data();
		c.cbCertEncoded = DWORD(store->der[i].size());
		c.pCertInfo = nullptr;
		c.hCertStore = store;
	}
	return store;
}

PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE p_store, PCCERT_CONTEXT p_previous) {
	Store *store = (Store *)p_store;
	if (!store || store->contexts.empty()) {
		return nullptr;
	}
	if (!p_previous) {
		return &store->contexts[0];
	}
	const size_t next = size_t(p_previous - store->contexts.data()) + 1;
	return next < store->contexts.size() ? &store->contexts[next] : nullptr;
}

BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT, DWORD, void *, DWORD *) {
	SetLastError(0x80092004); // CRYPT_E_NOT_FOUND
	return FALSE;
}

BOOL CertCloseStore(HCERTSTORE p_store, DWORD) {
	delete (Store *)p_store;
	return TRUE;
}

BOOL CryptBinaryToStringA(const BYTE *p_binary, DWORD p_size, DWORD p_flags, char *r_string, DWORD *r_length) {
	if (!p_binary || !r_length) {
		return w32::fail(ERROR_INVALID_PARAMETER);
	}
	const char *eol = (p_flags & CRYPT_STRING_NOCR) ? "\n" : "\r\n";
	const std::string b64 = encode_base64(p_binary, p_size);
	std::string text = std::string("-----BEGIN CERTIFICATE-----") + eol;
	for (size_t i = 0; i < b64.size(); i += 64) {
		text += b64.substr(i, 64) + eol;
	}
	text += std::string("-----END CERTIFICATE-----") + eol;
	if (!r_string) {
		*r_length = DWORD(text.size() + 1);
		return TRUE;
	}
	if (*r_length < text.size() + 1) {
		return w32::fail(ERROR_INSUFFICIENT_BUFFER);
	}
	memcpy(r_string, text.c_str(), text.size() + 1);
	*r_length = DWORD(text.size());
	return TRUE;
}

LONG CompareFileTime(const FILETIME *p_a, const FILETIME *p_b) {
	const uint64_t a = (uint64_t(p_a->dwHighDateTime) << 32) | p_a->dwLowDateTime;
	const uint64_t b = (uint64_t(p_b->dwHighDateTime) << 32) | p_b->dwLowDateTime;
	return a < b ? -1 : (a > b ? 1 : 0);
}

void GetSystemTimeAsFileTime(FILETIME *r_time) {
	timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	*r_time = w32::to_filetime(ts.tv_sec, ts.tv_nsec);
}
