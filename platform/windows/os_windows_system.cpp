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
