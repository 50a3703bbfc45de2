#include "tests/support/res_test_dir.h"

#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"

namespace {

String res_root;

String map_res(const String &p_path) {
	if (!res_root.is_empty() && p_path.begins_with("res://")) {
		return res_root.path_join(p_path.substr(6));
	}
	return p_path;
}

class FileAccessResMapped : public FileAccessWindows {
	VXCLASS(FileAccessResMapped, FileAccessWindows);

public:
	String fix_path(const String &p_path) const override { return FileAccessWindows::fix_path(map_res(p_path)); }
};

class DirAccessResMapped : public DirAccessWindows {
	VXCLASS(DirAccessResMapped, DirAccessWindows);

public:
	String fix_path(const String &p_path) const override { return DirAccessWindows::fix_path(map_res(p_path)); }
};

} // namespace

ResTestDir::ResTestDir() {
	std::filesystem::create_directories(root / "res");
	res_root = String((root / "res").string().c_str());
	// Host-path operations (renames) see "res://" paths too.
	for (FileAccess::AccessType type : { FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_FILESYSTEM }) {
		FileAccess::make_default<FileAccessResMapped>(type);
	}
	for (DirAccess::AccessType type : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_FILESYSTEM }) {
		DirAccess::make_default<DirAccessResMapped>(type);
	}
}

ResTestDir::~ResTestDir() {
	res_root = String();
	for (FileAccess::AccessType type : { FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_FILESYSTEM }) {
		FileAccess::make_default<FileAccessWindows>(type);
	}
	for (DirAccess::AccessType type : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_FILESYSTEM }) {
		DirAccess::make_default<DirAccessWindows>(type);
	}
}

void ResTestDir::write_res(const std::string &p_rel, const std::string &p_text) const {
	std::filesystem::create_directories((root / "res" / p_rel).parent_path());
	write("res/" + p_rel, p_text);
}

void ResTestDir::write_res(const std::string &p_rel, const std::vector<uint8_t> &p_bytes) const {
	std::filesystem::create_directories((root / "res" / p_rel).parent_path());
	write("res/" + p_rel, p_bytes);
}

bool ResTestDir::res_exists(const std::string &p_rel) const {
	return std::filesystem::exists(root / "res" / p_rel);
}
