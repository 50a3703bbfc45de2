#include "core/io/file_access_patched.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/delta_encoding.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

Error FileAccessPatched::attach(Ref<FileAccess> p_base) {
	close();
	if (p_base.is_null() || !p_base->is_open()) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}
	old_file = p_base;
	return OK;
}

Error FileAccessPatched::_apply_patches() const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	const String path = old_file->get_path();
	const Vector<PackedFileEntry> delta_patches = PackedData::get_singleton()->get_patches_for(path);

	Vector<uint8_t> data = old_file->get_buffer(int64_t(old_file->get_length()));
	// A base shorter than it claims cannot be patched correctly.
	ERR_FAIL_COND_V(uint64_t(data.size()) != old_file->get_length(), ERR_FILE_CANT_READ);

	for (int i = 0; i < delta_patches.size(); i++) {
		const PackedFileEntry &delta_patch = delta_patches[i];
		ERR_FAIL_COND_V(delta_patch.bundle, FAILED);

		const uint64_t start = OS::get_singleton()->get_ticks_usec();
		Error err = OK;
		Ref<FileAccess> patch_file = FileAccess::open(delta_patch.pack_path, FileAccess::READ, &err);
		ERR_FAIL_COND_V(err != OK, err);
		patch_file->seek(delta_patch.offset);
		ERR_FAIL_COND_V(patch_file->get_error() != OK, patch_file->get_error());

		const Vector<uint8_t> patch_data = patch_file->get_buffer(int64_t(delta_patch.size));
		ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);
		const uint64_t read_end = OS::get_singleton()->get_ticks_usec();

		Vector<uint8_t> new_data;
		err = DeltaEncoding::decode_delta(data, patch_data, new_data);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\".", i + 1, delta_patches.size(), path));
		const uint64_t decode_end = OS::get_singleton()->get_ticks_usec();

		data = new_data;
		print_verbose(vformat("Applied delta patch to \"%s\" from \"%s\" in %d μs (%d μs I/O, %d μs decoding).", path, delta_patch.pack_path.get_file(),
				int64_t(decode_end - start), int64_t(read_end - start), int64_t(decode_end - read_end)));
	}

	patched_data = data;
	patched_file.instantiate();
	return patched_file->open_buffer(patched_data.ptrw(), uint64_t(patched_data.size()));
}

bool FileAccessPatched::_try_apply_patches() const {
	if (last_error != OK) {
		return false;
	}
	if (patched_file.is_valid()) {
		return true;
	}
	last_error = _apply_patches();
	if (last_error != OK) {
		patched_data.clear();
		patched_file.unref();
		return false;
	}
	return true;
}

bool FileAccessPatched::is_open() const {
	return old_file.is_valid() && old_file->is_open();
}

void FileAccessPatched::seek(uint64_t p_position) {
	if (_try_apply_patches()) {
		patched_file->seek(p_position);
	}
}

void FileAccessPatched::seek_end(int64_t p_position) {
	if (_try_apply_patches()) {
		patched_file->seek_end(p_position);
	}
}

uint64_t FileAccessPatched::get_position() const {
	return _try_apply_patches() ? patched_file->get_position() : 0;
}

uint64_t FileAccessPatched::get_length() const {
	return _try_apply_patches() ? patched_file->get_length() : 0;
}

bool FileAccessPatched::eof_reached() const {
	return _try_apply_patches() ? patched_file->eof_reached() : true;
}

uint64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	return _try_apply_patches() ? patched_file->get_buffer(p_dst, p_length) : 0;
}

Error FileAccessPatched::get_error() const {
	if (last_error != OK) {
		return last_error;
	}
	return patched_file.is_valid() ? patched_file->get_error() : OK;
}

void FileAccessPatched::flush() {
	if (_try_apply_patches()) {
		patched_file->flush();
	}
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	return _try_apply_patches() ? patched_file->store_buffer(p_src, p_length) : false;
}

void FileAccessPatched::close() {
	old_file.unref();
	patched_file.unref();
	patched_data.clear();
	last_error = OK;
}

bool FileAccessPatched::file_exists(const String &p_name) {
	ERR_FAIL_COND_V(old_file.is_null(), false);
	return old_file->file_exists(p_name);
}
