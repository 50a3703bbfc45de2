#include "tests/support/io_test_dir.h"

#include "core/os/time.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

IoTestDir::IoTestDir() {
	if (!Time::get_singleton()) {
		owned_time = memnew(Time);
	}
	char tmpl[] = "/tmp/orvex_io_test_XXXXXX";
	if (mkdtemp(tmpl)) {
		root = tmpl;
	}
	TestOS *os = TestOS::get();
	saved_user_root = os->user_data_root;
	saved_temp = os->temp_dir;
	os->user_data_root = String((root / "userroot").string().c_str());
	os->temp_dir = String((root / "tmp").string().c_str());
	std::filesystem::create_directories(root / "tmp");
	std::filesystem::create_directories(user_dir());
}

IoTestDir::~IoTestDir() {
	if (owned_time) {
		memdelete(owned_time);
	}
	TestOS *os = TestOS::get();
	os->user_data_root = saved_user_root;
	os->temp_dir = saved_temp;
	std::error_code ec;
	std::filesystem::remove_all(root, ec);
}

String IoTestDir::path(const std::string &p_rel) const {
	return String((root / p_rel).string().c_str());
}

std::filesystem::path IoTestDir::user_dir() const {
	return std::filesystem::path(TestOS::get()->get_user_data_dir().utf8().get_data());
}

void IoTestDir::write(const std::string &p_rel, const std::vector<uint8_t> &p_bytes) const {
	std::filesystem::create_directories((root / p_rel).parent_path());
	std::ofstream out(root / p_rel, std::ios::binary);
	out.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
}

void IoTestDir::write(const std::string &p_rel, const std::string &p_text) const {
	write(p_rel, std::vector<uint8_t>(p_text.begin(), p_text.end()));
}

std::vector<uint8_t> IoTestDir::read(const std::string &p_rel) const {
	std::ifstream in(root / p_rel, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> bytes(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

std::vector<uint8_t> read_all(const Ref<FileAccess> &p_f) {
	std::vector<uint8_t> out(p_f->get_length());
	out.resize(p_f->get_buffer(out.data(), out.size()));
	return out;
}
