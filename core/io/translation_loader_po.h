// TranslationLoaderPO: the format loader of gettext catalogues, text PO files
// and binary little-endian MO files. A load reads the whole catalogue into
// one Translation: its messages, plural messages (msgstr[n] fills form n),
// the plural rule of the header's Plural-Forms line and the header's locale.
//
// MO string tables are checked against the file: lengths and offsets that
// point outside it fail the load as corrupt.
//
// Threads: no state between calls; loads on different threads are
// independent.
#pragma once

#include "core/io/resource_loader.h"

class FileAccess;

class TranslationLoaderPO : public ResourceFormatLoader {
	VXCLASS(TranslationLoaderPO, ResourceFormatLoader);

public:
	// Reads an opened catalogue; null (after a report) with r_error
	// ERR_FILE_CORRUPT when it is malformed.
	static Ref<Resource> load_translation(Ref<FileAccess> p_file, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	ResourceUID::ID get_resource_uid(const String &p_path) const override { return ResourceUID::INVALID_ID; }
	bool has_uid_support() const override { return true; }
};
