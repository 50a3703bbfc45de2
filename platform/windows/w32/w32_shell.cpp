// The stand-in's shell: opening files and addresses, the user's folders.
#include "platform/windows/w32/w32_internal.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

using namespace w32;

const KNOWNFOLDERID FOLDERID_Desktop = { 0xB4BFCC3A, 0xDB2C, 0x424C, { 0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41 } };
const KNOWNFOLDERID FOLDERID_Pictures = { 0x33E28130, 0x4E1E, 0x4676, { 0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB } };
const KNOWNFOLDERID FOLDERID_Documents = { 0xFDD39AD0, 0x238F, 0x46AF, { 0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7 } };
const KNOWNFOLDERID FOLDERID_Downloads = { 0x374DE290, 0x123F, 0x4565, { 0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B } };
const KNOWNFOLDERID FOLDERID_Videos = { 0x18989B1D, 0x99B5, 0x455B, { 0x84, 0x1C, 0xAB, 0x7C, 0x74, 0xE4, 0xDD, 0xFC } };
const KNOWNFOLDERID FOLDERID_Music = { 0x4BD8D571, 0x6D19, 0x48D3, { 0xBE, 0x97, 0x42, 0x22, 0x20, 0x08, 0x0E, 0x43 } };

namespace {

bool is_local_path(const std::string &p_target) {
	return !p_target.empty() && (p_target[0] == '/' || p_target.rfind("file://", 0) == 0);
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR p_file, LPCWSTR p_parameters, LPCWSTR, int) {
	std::string target = p_file ? to_utf8(p_file) : std::string();
	if (target == "explorer.exe") {
		std::string params = p_parameters ? host_path(p_parameters) : std::string();
		const bool select = params.rfind("/select,", 0) == 0;
		if (select) {
			params = params.substr(8);
		}
		if (params.size() >= 2 && params.front() == '"' && params.back() == '"') {
			params = params.substr(1, params.size() - 2);
		}
		if (select) {
			const size_t slash = params.rfind('/');
			params = slash == std::string::npos ? params : params.substr(0, slash ? slash : 1);
		}
		target = params;
	} else if (is_local_path(target) && target.rfind("file://", 0) != 0) {
		target = host_path(p_file);
	}
	if (is_local_path(target)) {
		const std::string local = target.rfind("file://", 0) == 0 ? target.substr(7) : target;
		struct stat st;
		if (stat(local.c_str(), &st) != 0) {
			return (HINSTANCE)(intptr_t)ERROR_FILE_NOT_FOUND;
		}
	}
	char *argv[] = { const_cast<char *>("xdg-open"), target.data(), nullptr };
	pid_t pid = 0;
	if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
		return (HINSTANCE)(intptr_t)ERROR_FILE_NOT_FOUND;
	}
	// The handler returns once it has handed the target on.
	int status = 0;
	waitpid(pid, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		// xdg-open: 2 missing file, 3 no handler for the type.
		return (HINSTANCE)(WIFEXITED(status) && WEXITSTATUS(status) == 2 ? intptr_t(ERROR_FILE_NOT_FOUND) : intptr_t(31));
	}
	return (HINSTANCE)(intptr_t)42;
}

HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID &p_id, DWORD, HANDLE, LPWSTR *r_path) {
	*r_path = nullptr;
	struct Folder {
		const KNOWNFOLDERID *id;
		const char *xdg;
		const char *fallback;
	};
	static const Folder folders[] = {
		{ &FOLDERID_Desktop, "XDG_DESKTOP_DIR", "Desktop" },
		{ &FOLDERID_Pictures, "XDG_PICTURES_DIR", "Pictures" },
		{ &FOLDERID_Documents, "XDG_DOCUMENTS_DIR", "Documents" },
		{ &FOLDERID_Downloads, "XDG_DOWNLOAD_DIR", "Downloads" },
		{ &FOLDERID_Videos, "XDG_VIDEOS_DIR", "Videos" },
		{ &FOLDERID_Music, "XDG_MUSIC_DIR", "Music" },
	};
	const char *home = getenv("HOME");
	if (!home || !*home) {
		return E_FAIL;
	}
	for (const Folder &f : folders) {
		if (memcmp(f.id, &p_id, sizeof(GUID)) != 0) {
			continue;
		}
		std::string path = std::string(home) + "/" + f.fallback;
		std::ifstream dirs(std::string(home) + "/.config/user-dirs.dirs");
		std::string line;
		const std::string key = std::string(f.xdg) + "=\"";
		while (std::getline(dirs, line)) {
			if (line.rfind(key, 0) == 0 && line.size() > key.size() && line.back() == '"') {
				std::string value = line.substr(key.size(), line.size() - key.size() - 1);
				if (value.rfind("$HOME", 0) == 0) {
					value = std::string(home) + value.substr(5);
				}
				path = value;
			}
		}
		const std::u16string native = native_path(path);
		WCHAR *block = (WCHAR *)malloc((native.size() + 1) * sizeof(WCHAR));
		if (!block) {
			return E_FAIL;
		}
		memcpy(block, native.c_str(), (native.size() + 1) * sizeof(WCHAR));
		*r_path = block;
		return S_OK;
	}
	return E_FAIL;
}

void CoTaskMemFree(void *p_mem) {
	free(p_mem);
}

namespace {

// Moves one path into the trash; 0 or a Win32 error code.
int trash_one(const std::string &p_path) {
	struct stat st;
	if (lstat(p_path.c_str(), &st) != 0) {
		return int(error_from_errno(errno));
	}
	const char *data = getenv("XDG_DATA_HOME");
	const char *home = getenv("HOME");
	std::string trash;
	if (data && *data) {
		trash = std::string(data) + "/Trash";
	} else if (home && *home) {
		trash = std::string(home) + "/.local/share/Trash";
	} else {
		return int(ERROR_PATH_NOT_FOUND);
	}
	const std::string files = trash + "/files";
	const std::string info = trash + "/info";
	for (const std::string &dir : { std::string(home && *home ? home : "/") + "/.local", std::string(home && *home ? home : "/") + "/.local/share", trash, files, info }) {
		mkdir(dir.c_str(), 0700);
	}
	const size_t slash = p_path.find_last_of('/');
	const std::string base = slash == std::string::npos ? p_path : p_path.substr(slash + 1);
	// A free name in the trash, reserved by creating its record first.
	std::string name;
	int fd = -1;
	for (int i = 0; i < 1000 && fd < 0; i++) {
		name = i == 0 ? base : base + "." + std::to_string(i);
		fd = open((info + "/" + name + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
	}
	if (fd < 0) {
		return int(ERROR_FILE_EXISTS);
	}
	char date[32];
	const time_t now = time(nullptr);
	tm t;
	localtime_r(&now, &t);
	strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &t);
	const std::string record = "[Trash Info]\nPath=" + p_path + "\nDeletionDate=" + date + "\n";
	const bool written = write(fd, record.data(), record.size()) == ssize_t(record.size());
	close(fd);
	if (!written || rename(p_path.c_str(), (files + "/" + name).c_str()) != 0) {
		const int error = written ? int(error_from_errno(errno)) : int(ERROR_DISK_FULL);
		unlink((info + "/" + name + ".trashinfo").c_str());
		return error;
	}
	return 0;
}

} // namespace

int SHFileOperationW(SHFILEOPSTRUCTW *p_op) {
	if (!p_op || p_op->wFunc != FO_DELETE || !(p_op->fFlags & FOF_ALLOWUNDO) || !p_op->pFrom) {
		return int(ERROR_INVALID_PARAMETER);
	}
	for (LPCWSTR p = p_op->pFrom; *p;) {
		const std::u16string one(p);
		const int error = trash_one(host_path(one.c_str()));
		if (error) {
			return error;
		}
		p += one.size() + 1;
	}
	return 0;
}
