#include "core/io/image_loader.h"

#include "core/io/dir_access.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers a fixed result for "fake" files and counts its calls; on success it
// fills the image with one L8 pixel holding the byte at the file position.
class FakeLoader : public ImageFormatLoader {
public:
	Error result = OK;
	int calls = 0;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, uint32_t p_flags, float p_scale) override {
		calls++;
		if (result == OK) {
			Vector<uint8_t> px;
			px.push_back(p_file->get_8());
			p_image->initialize_data(1, 1, false, Image::FORMAT_L8, px);
		}
		return result;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("fake"); }
};

class ImageLoaderTest : public ::testing::Test {
protected:
	// A folder of its own: test runs in other checkouts may run at once.
	IoTestDir tmp;
	String dir;
	Ref<FakeLoader> first;
	Ref<FakeLoader> second;

	void SetUp() override {
		dir = tmp.path("images");
		DirAccess::make_dir_recursive_absolute(dir);
		first.instantiate();
		second.instantiate();
	}
	void TearDown() override {
		ImageLoader::remove_image_format_loader(first);
		ImageLoader::remove_image_format_loader(second);
		TestOS::get()->clear();
	}
	String write(const char *p_name, const std::string &p_bytes) {
		const String path = dir.path_join(p_name);
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
		f->store_buffer((const uint8_t *)p_bytes.data(), p_bytes.size());
		return path;
	}
};

} // namespace

TEST_F(ImageLoaderTest, PicksLoadersByExtensionInOrder) {
	ErrorCapture errors;
	const String path = write("a.FAKE", "x");
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(ImageLoader::load_image(path, img), ERR_FILE_UNRECOGNIZED);

	ImageLoader::add_image_format_loader(first);
	ImageLoader::add_image_format_loader(second);
	EXPECT_EQ(ImageLoader::load_image(path, img), OK);
	EXPECT_EQ(img->get_pixel(0, 0).r, 'x' / 255.0f);
	EXPECT_EQ(first->calls, 1);
	EXPECT_EQ(second->calls, 0);

	// An unrecognised file passes on to the next loader, other errors stop.
	first->result = ERR_FILE_UNRECOGNIZED;
	EXPECT_EQ(ImageLoader::load_image(path, img), OK);
	EXPECT_TRUE(errors.contains("Error loading image:"));
	EXPECT_EQ(second->calls, 1);
	first->result = ERR_FILE_CORRUPT;
	EXPECT_EQ(ImageLoader::load_image(path, img), ERR_FILE_CORRUPT);
	EXPECT_EQ(second->calls, 1);

	EXPECT_EQ(ImageLoader::load_image(path, Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Can't load an image: invalid Image object."));
	EXPECT_NE(ImageLoader::load_image(dir.path_join("missing.fake"), img), OK);
	EXPECT_TRUE(errors.contains("Error opening file"));
}

TEST_F(ImageLoaderTest, RegistrationKeepsDuplicatesAndRemovesTheFirst) {
	ImageLoader::add_image_format_loader(first);
	ImageLoader::add_image_format_loader(first);
	List<String> exts;
	ImageLoader::get_recognized_extensions(&exts);
	EXPECT_EQ(exts.size(), 2);
	ImageLoader::remove_image_format_loader(first);
	EXPECT_EQ(ImageLoader::recognize("Fake"), Ref<ImageFormatLoader>(first));
	ImageLoader::remove_image_format_loader(first);
	EXPECT_TRUE(ImageLoader::recognize("fake").is_null());
}

TEST_F(ImageLoaderTest, ImageResourceFiles) {
	ImageLoader::add_image_format_loader(first);
	Ref<ResourceFormatLoaderImage> res_loader;
	res_loader.instantiate();
	EXPECT_EQ(res_loader->get_resource_type("x/a.IMAGE"), "Image");
	EXPECT_EQ(res_loader->get_resource_type("x/a.png"), "");
	EXPECT_TRUE(res_loader->handles_type("Image"));

	struct Case {
		const char *name;
		std::string bytes;
		Error error;
	};
	const Case cases[] = {
		{ "good.image", std::string("VXIM\4\0\0\0fakeQ", 13), OK },
		{ "magic.image", std::string("VXIN\4\0\0\0fakeQ", 13), ERR_FILE_UNRECOGNIZED },
		{ "empty_name.image", std::string("VXIM\0\0\0\0Q", 9), ERR_FILE_UNRECOGNIZED },
		{ "unknown.image", std::string("VXIM\3\0\0\0bmpQ", 12), ERR_FILE_UNRECOGNIZED },
		// A name length past the end of the file is refused before anything
		// is allocated for it.
		{ "long_name.image", std::string("VXIM\xff\xff\xff\x7f" "fake", 12), ERR_FILE_UNRECOGNIZED },
		{ "short.image", std::string("VX", 2), ERR_FILE_UNRECOGNIZED },
	};
	for (const Case &c : cases) {
		Error err = FAILED;
		Ref<Image> img = res_loader->load(write(c.name, c.bytes), String(), &err);
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(img.is_valid(), c.error == OK) << c.name;
		if (img.is_valid()) {
			EXPECT_EQ(img->get_pixel(0, 0).r, 'Q' / 255.0f);
		}
	}
	Error err = OK;
	EXPECT_TRUE(res_loader->load(dir.path_join("none.image"), String(), &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
}

TEST_F(ImageLoaderTest, ScriptLoaderWithoutMethodsIsUnavailable) {
	Ref<ImageFormatLoaderExtension> ext;
	ext.instantiate();
	List<String> exts;
	ext->get_recognized_extensions(&exts);
	EXPECT_EQ(exts.size(), 0);
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(ext->load_image(img, Ref<FileAccess>()), ERR_UNAVAILABLE);
	ext->add_format_loader();
	ext->add_format_loader();
	ext->remove_format_loader();
	ext->remove_format_loader();
	ext->remove_format_loader(); // nothing left: no effect
}
