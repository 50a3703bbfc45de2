#include "tests/servers/camera/camera_test_fixture.h"

#include "tests/support/scripted_instance.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(CameraTest, ANewFeedHasTwoPlaceholdersAndTheDefaults) {
	Ref<CameraFeed> feed;
	feed.instantiate();
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_placeholder_create 1", "texture_2d_placeholder_create 2" }));
	EXPECT_EQ(feed->get_id(), 1);
	EXPECT_EQ(feed->get_name(), "???");
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);
	EXPECT_EQ(feed->get_position(), CameraFeed::FEED_UNSPECIFIED);
	EXPECT_EQ(feed->get_transform(), Transform2D(1, 0, 0, -1, 0, 1));
	EXPECT_FALSE(feed->is_active());
	EXPECT_EQ(feed->get_frame_width(), 0);
	EXPECT_TRUE(feed->get_formats().is_empty());
	EXPECT_FALSE(feed->set_format(0, Dictionary()));
	EXPECT_EQ(feed->get_image_texture(CameraServer::FEED_RGBA_IMAGE), RID::from_uint64(1));
	EXPECT_EQ(feed->get_image_texture(CameraServer::FEED_CBCR_IMAGE), RID::from_uint64(2));
	EXPECT_EQ(feed->get_texture_tex_id(CameraServer::FEED_CBCR_IMAGE), 200u);

	Ref<CameraFeed> named = memnew(CameraFeed("Cam", CameraFeed::FEED_BACK));
	EXPECT_EQ(named->get_datatype(), CameraFeed::FEED_NOIMAGE);
	EXPECT_EQ(named->get_position(), CameraFeed::FEED_BACK);
	// Neither feed is registered, so both took the same id.
	EXPECT_EQ(named->get_id(), 1);

	take_texture_calls();
	feed.unref();
	EXPECT_EQ(take_texture_calls(), (Calls{ "free 1", "free 2" }));
}

TEST_F(CameraTest, TextureIndexOutsideTheTwoTexturesIsRefused) {
	Ref<CameraFeed> feed = active_feed();
	ErrorCapture errors;
	EXPECT_EQ(feed->get_image_texture(CameraServer::FeedImage(2)), RID());
	EXPECT_EQ(feed->get_texture_tex_id(CameraServer::FeedImage(-1)), 0u);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(CameraTest, RgbFramesSignalFormatOnSizeChangesAndKeepTheRids) {
	Ref<CameraFeed> feed = active_feed();
	feed->set_rgb_image(image(640, 480));
	EXPECT_TRUE(log.got.empty()); // deferred
	EXPECT_EQ(flushed(), (Calls{ "format_changed", "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_create 3 640x480", "texture_replace 1 3" }));
	EXPECT_EQ(feed->get_frame_width(), 640);

	feed->set_rgb_image(image(640, 480));
	EXPECT_EQ(flushed(), (Calls{ "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_update 1 640x480 0" }));

	feed->set_rgb_image(image(320, 240));
	EXPECT_EQ(flushed(), (Calls{ "format_changed", "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_create 4 320x240", "texture_replace 1 4" }));
	EXPECT_EQ(feed->get_image_texture(CameraServer::FEED_RGBA_IMAGE), RID::from_uint64(1));
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);
}

TEST_F(CameraTest, PackedYCbCrFramesGoToTextureZero) {
	Ref<CameraFeed> feed = active_feed();
	feed->set_ycbcr_image(image(8, 4));
	EXPECT_EQ(flushed(), (Calls{ "format_changed", "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_create 3 8x4", "texture_replace 1 3" }));
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR);
}

TEST_F(CameraTest, AChangeOfDataKindAtTheSameSizeRecreatesTheTextures) {
	Ref<CameraFeed> feed = active_feed();
	feed->set_rgb_image(image(16, 8));
	flushed();
	take_texture_calls();
	// Texture 1 is still a placeholder: an in-place update could not fill it.
	feed->set_ycbcr_images(image(16, 8), image(8, 4));
	EXPECT_EQ(flushed(), (Calls{ "format_changed", "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_create 4 16x8", "texture_replace 1 4", "texture_2d_create 5 8x4", "texture_replace 2 5" }));
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR_SEP);

	feed->set_ycbcr_images(image(16, 8), image(8, 4));
	EXPECT_EQ(flushed(), (Calls{ "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_update 1 16x8 0", "texture_2d_update 2 8x4 0" }));

	// A new CbCr size alone re-creates texture 1 only.
	feed->set_ycbcr_images(image(16, 8), image(16, 8));
	EXPECT_EQ(flushed(), (Calls{ "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_update 1 16x8 0", "texture_2d_create 6 16x8", "texture_replace 2 6" }));

	// An external texture at the same size replaces the image texture too.
	feed->set_external(16, 8);
	EXPECT_EQ(flushed(), (Calls{ "format_changed", "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_external_create 7 16x8 0", "texture_replace 1 7" }));
	feed->set_rgb_image(image(16, 8));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_2d_create 8 16x8", "texture_replace 1 8" }));
}

TEST_F(CameraTest, BadFramesAreRefusedAndChangeNothing) {
	Ref<CameraFeed> feed = active_feed();
	struct Case {
		std::function<void()> push;
		const char *report;
	};
	const Case cases[] = {
		{ [&] { feed->set_rgb_image(Ref<Image>()); }, "Condition \"p_rgb_img.is_null()\" is true." },
		{ [&] { feed->set_ycbcr_image(Ref<Image>()); }, "Condition \"p_ycbcr_img.is_null()\" is true." },
		{ [&] { feed->set_ycbcr_images(Ref<Image>(), image(2, 2)); }, "Condition \"p_y_img.is_null()\" is true." },
		{ [&] { feed->set_ycbcr_images(image(4, 4), Ref<Image>()); }, "Condition \"p_cbcr_img.is_null()\" is true." },
		{ [&] { feed->set_ycbcr_images(image(4, 4), image(8, 2)); }, "The CbCr plane is larger than the Y plane." },
		{ [&] { feed->set_external(-1, 10); }, "Condition \"p_width < 0 || p_height < 0\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.push();
		EXPECT_TRUE(errors.contains(c.report)) << c.report;
		EXPECT_TRUE(flushed().empty()) << c.report;
		EXPECT_TRUE(take_texture_calls().empty()) << c.report;
		EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB) << c.report;
	}
}

TEST_F(CameraTest, InactiveFeedsIgnoreImagesButTakeExternalSizes) {
	Ref<CameraFeed> feed;
	feed.instantiate();
	log.listen_to(feed.ptr());
	take_texture_calls();
	feed->set_rgb_image(image(4, 4));
	feed->set_ycbcr_images(image(4, 4), image(2, 2));
	EXPECT_TRUE(flushed().empty());
	EXPECT_TRUE(take_texture_calls().empty());
	{
		ErrorCapture errors;
		feed->set_rgb_image(Ref<Image>());
		EXPECT_TRUE(errors.contains("Condition \"p_rgb_img.is_null()\" is true."));
	}

	feed->set_external(1280, 720);
	EXPECT_EQ(flushed(), (Calls{ "format_changed", "frame_changed" }));
	EXPECT_EQ(take_texture_calls(), (Calls{ "texture_external_create 3 1280x720 0", "texture_replace 1 3" }));
	feed->set_external(1280, 720);
	EXPECT_EQ(flushed(), (Calls{ "frame_changed" }));
	EXPECT_TRUE(take_texture_calls().empty());
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_EXTERNAL);
}

TEST_F(CameraTest, ActivationHooksDecideAndRunOnlyOnAChange) {
	Ref<CameraFeed> feed;
	feed.instantiate();
	ScriptedInstance *si = memnew(ScriptedInstance);
	bool answer = false;
	si->methods["_activate_feed"] = [&answer](const Variant **, int, Callable::CallError &) -> Variant { return answer; };
	si->methods["_deactivate_feed"] = [](const Variant **, int, Callable::CallError &) -> Variant { return Variant(); };
	feed->set_script_instance(si);

	feed->set_active(false);
	EXPECT_TRUE(si->received.empty());
	feed->set_active(true);
	EXPECT_FALSE(feed->is_active());
	answer = true;
	feed->set_active(true);
	EXPECT_TRUE(feed->is_active());
	feed->set_active(true);
	feed->set_active(false);
	EXPECT_FALSE(feed->is_active());
	std::vector<std::string> methods;
	for (const ScriptedInstance::Received &r : si->received) {
		methods.push_back(r.method);
	}
	EXPECT_EQ(methods, (Calls{ "_activate_feed", "_activate_feed", "_deactivate_feed" }));
	feed->set_script_instance(nullptr);

	// Without an override activation succeeds.
	feed->set_active(true);
	EXPECT_TRUE(feed->is_active());
}

TEST_F(CameraTest, AFeedWithoutCameraServerReportsAndTakesIdZero) {
	memdelete(server);
	server = nullptr;
	ErrorCapture errors;
	Ref<CameraFeed> feed;
	feed.instantiate();
	EXPECT_TRUE(errors.contains("The feed takes id 0."));
	EXPECT_EQ(feed->get_id(), 0);
}

TEST_F(CameraTest, AFeedOutlivingTheRenderingServerFreesNothing) {
	Ref<CameraFeed> feed;
	feed.instantiate();
	memdelete(rs);
	ErrorCapture errors;
	feed.unref();
	EXPECT_TRUE(errors.contains("Parameter \"RenderingServer::get_singleton()\" is null."));
	rs = memnew(TextureServerRecorder);
}

TEST_F(CameraTest, ScriptInterfaceIsRegistered) {
	EXPECT_EQ(ClassDB::get_method_argument_count("CameraFeed", "set_ycbcr_images"), 2);
	EXPECT_TRUE(ClassDB::has_signal("CameraFeed", "format_changed"));
	List<String> constants;
	ClassDB::get_integer_constant_list("CameraFeed", &constants, true);
	EXPECT_EQ(constants.size(), 8);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("CameraFeed", "FEED_EXTERNAL", &valid), 4);
	EXPECT_TRUE(valid);
}

} // namespace
