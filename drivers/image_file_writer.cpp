#include "drivers/image_file_writer.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"
#include "core/io/file_access.h"

Error write_image_file(const String &p_path, const Vector<uint8_t> &p_bytes, const char *p_format_name) {
	ERR_FAIL_COND_V_MSG(p_bytes.is_empty(), ERR_CANT_CREATE, vformat("Can't encode image as %s.", p_format_name));
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't save %s at path: '%s'.", p_format_name, p_path));
	const bool written = file->store_buffer(p_bytes.ptr(), uint64_t(p_bytes.size()));
	ERR_FAIL_COND_V_MSG(!written, ERR_CANT_CREATE, vformat("Can't write %s at path: '%s'.", p_format_name, p_path));
	return OK;
}
