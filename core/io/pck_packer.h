// PCKPacker writes data packs ("VXPC", format version 3), the archives the
// pack reader mounts under "res://".
//
// Streaming: pck_start writes the header; each add_file appends one file's
// bytes (plain, or as an AES-256 encrypted block) at the next multiple of the
// alignment; flush writes the directory of every entry and closes the pack.
// Only the directory records are held until flush. Layout: a 104-byte header
// (magic, versions 3/4/6/1, flags, file base at 24, directory offset at 32,
// 64 reserved bytes), padding to the alignment, the file data, then the
// directory: a u32 count and per entry the path (u32 length rounded up to
// 4, UTF-8, zero padding), u64 offset from the file base, u64 plain size,
// 16-byte MD5 of the plain bytes and u32 flags.
//
// The default key is all zeros: it hides contents from a casual look only;
// packs that must stay private need a key of their own.
//
// One packer is driven by one thread; it takes no locks.
#pragma once

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class PCKPacker : public RefCounted {
	VXCLASS(PCKPacker, RefCounted);

	struct PackEntry {
		String path; // simplified, without "res://"
		String source_path;
		uint64_t offset = 0; // absolute position of the data in the pack
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		uint8_t md5[16] = {};
	};

	Ref<FileAccess> file;
	int alignment = 0;
	Vector<uint8_t> key;
	bool encrypt_directory = false;
	uint64_t file_base = 0;
	uint64_t file_base_position = 0;
	uint64_t directory_offset_position = 0;
	Vector<PackEntry> files;

	static String _entry_path(const String &p_target_path);
	bool _pad(uint64_t p_alignment);
	// Writes p_data through an encrypted block at the pack's position.
	Error _store_encrypted(const Vector<uint8_t> &p_data);

protected:
	static void _bind_methods();

public:
	static constexpr const char *ZERO_KEY = "0000000000000000000000000000000000000000000000000000000000000000";

	// Creates (replaces) the pack file and writes the header. p_key is 64
	// hexadecimal digits. ERR_CANT_CREATE for a bad key or alignment (nothing
	// changes) or a file that cannot be created (no pack is open then).
	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = ZERO_KEY, bool p_encrypt_directory = false);
	// Copies the source file into the pack. ERR_FILE_CANT_OPEN when it cannot
	// be opened, ERR_FILE_CANT_READ when it cannot be read whole (nothing is
	// written then).
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	// Records that the path is withdrawn from earlier packs; writes nothing.
	Error add_file_removal(const String &p_target_path);
	// Writes the directory and closes the pack. A failed directory write also
	// closes it: a pack is never given a second directory.
	Error flush(bool p_verbose = false);

	PCKPacker() {}
	// Flushes a pack that is still open.
	~PCKPacker() override;
};
