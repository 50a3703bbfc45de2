#include "tests/servers/camera/camera_test_fixture.h"

namespace {

using Calls = std::vector<std::string>;

const char *const monitoring_message = "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first.";

Ref<CameraFeed> make_feed(const char *p_name = "Cam", CameraFeed::FeedPosition p_position = CameraFeed::FEED_FRONT) {
	return Ref<CameraFeed>(memnew(CameraFeed(p_name, p_position)));
}

TEST_F(CameraTest, RegisteredFeedsAreFoundByIndexAndId) {
	EXPECT_EQ(CameraServer::get_singleton(), server);
	server->set_monitoring_feeds(true);
	Ref<CameraFeed> a = make_feed();
	server->add_feed(a);
	Ref<CameraFeed> b = make_feed();
	server->add_feed(b);
	EXPECT_EQ(log.take(), (Calls{ "added 1", "added 2" })); // emitted at once
	EXPECT_EQ(server->get_feed_count(), 2);
	EXPECT_EQ(server->get_feed(1), b);
	EXPECT_EQ(server->get_feed_index(2), 1);
	EXPECT_EQ(server->get_feed_by_id(1), a);
	EXPECT_TRUE(server->get_feed_by_id(7).is_null());
	EXPECT_EQ(server->get_feed_index(7), -1);
	EXPECT_EQ(server->feed_texture(2, CameraServer::FEED_CBCR_IMAGE), b->get_image_texture(CameraServer::FEED_CBCR_IMAGE));

	const Array feeds = server->get_feeds();
	EXPECT_EQ(feeds.get_typed_class_name(), StringName("CameraFeed"));
	ASSERT_EQ(feeds.size(), 2);
	EXPECT_EQ(Object::cast_to<CameraFeed>(feeds[1]), b.ptr());
}

TEST_F(CameraTest, IdsAreTheLowestFreeAmongRegisteredFeeds) {
	Ref<CameraFeed> feeds[3];
	for (Ref<CameraFeed> &feed : feeds) {
		feed = make_feed();
		server->add_feed(feed);
	}
	EXPECT_EQ(feeds[2]->get_id(), 3);
	server->remove_feed(feeds[1]);
	EXPECT_EQ(make_feed()->get_id(), 2);
	EXPECT_EQ(log.take(), (Calls{ "added 1", "added 2", "added 3", "removed 2" }));
}

TEST_F(CameraTest, LookUpsRefuseWhileNotMonitoringButRegistrationWorks) {
	Ref<CameraFeed> feed = make_feed();
	server->add_feed(feed);
	EXPECT_EQ(log.take(), (Calls{ "added 1" }));
	ErrorCapture errors;
	EXPECT_EQ(server->get_feed_count(), 0);
	EXPECT_EQ(server->get_feeds().size(), 0);
	EXPECT_EQ(server->get_feeds().get_typed_class_name(), StringName("CameraFeed"));
	EXPECT_TRUE(server->get_feed(0).is_null());
	EXPECT_EQ(server->get_feed_index(1), -1);
	EXPECT_TRUE(server->get_feed_by_id(1).is_null());
	EXPECT_EQ(server->feed_texture(1, CameraServer::FEED_RGBA_IMAGE), RID());
	EXPECT_TRUE(errors.contains(monitoring_message));
	// One report per call: feed_texture refuses before looking anything up.
	EXPECT_EQ(errors.count_reports(), 7u);
}

TEST_F(CameraTest, BadIndexesIdsAndFeedsAreReportedOrIgnored) {
	server->set_monitoring_feeds(true);
	Ref<CameraFeed> feed = make_feed();
	server->add_feed(feed);
	log.take();
	for (int index : { -1, 1 }) {
		ErrorCapture errors;
		EXPECT_TRUE(server->get_feed(index).is_null()) << index;
		EXPECT_EQ(errors.count_reports(), 1u) << index;
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(server->feed_texture(9, CameraServer::FEED_RGBA_IMAGE), RID());
		EXPECT_TRUE(errors.contains("Condition \"index == -1\" is true. Returning: RID()"));
		server->add_feed(Ref<CameraFeed>());
		EXPECT_TRUE(errors.contains("Condition \"p_feed.is_null()\" is true."));
	}
	ErrorCapture errors;
	server->remove_feed(make_feed());
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_TRUE(log.take().empty());
	EXPECT_EQ(server->get_feed_count(), 1);
}

TEST_F(CameraTest, AFeedAddedTwiceIsListedTwiceAndRemovedOnce) {
	server->set_monitoring_feeds(true);
	Ref<CameraFeed> feed = make_feed();
	server->add_feed(feed);
	server->add_feed(feed);
	EXPECT_EQ(server->get_feed_count(), 2);
	server->remove_feed(feed);
	EXPECT_EQ(server->get_feed_count(), 1);
	EXPECT_EQ(log.take(), (Calls{ "added 1", "added 1", "removed 1" }));
}

TEST_F(CameraTest, VerboseRegistrationPrintsOneLinePerChange) {
	TestOS *os = static_cast<TestOS *>(OS::get_singleton());
	os->take_out();
	os->set_verbose_stdout(true);
	Ref<CameraFeed> feed = make_feed("Cam", CameraFeed::FEED_BACK);
	server->add_feed(feed);
	server->remove_feed(feed);
	os->set_verbose_stdout(false);
	EXPECT_EQ(os->take_out(), (std::vector<std::string>{ "CameraServer: Registered camera Cam with ID 1 and position 2 at index 0", "CameraServer: Removed camera Cam with ID 1 and position 2" }));
}

TEST_F(CameraTest, TheServerReleasesItsFeedsAndTheSingleton) {
	Ref<CameraFeed> feed = make_feed();
	server->add_feed(feed);
	const RID texture = feed->get_image_texture(CameraServer::FEED_RGBA_IMAGE);
	feed.unref();
	take_texture_calls();
	memdelete(server);
	server = nullptr;
	EXPECT_EQ(CameraServer::get_singleton(), nullptr);
	EXPECT_EQ(take_texture_calls(), (Calls{ "free " + std::to_string(texture.get_id()), "free " + std::to_string(texture.get_id() + 1) }));
}

CameraServer *made_by_factory = nullptr;

TEST_F(CameraTest, AnInstalledFactoryMakesTheServer) {
	memdelete(server);
	CameraServer::set_factory([] { return made_by_factory = memnew(CameraServer); });
	server = CameraServer::create();
	CameraServer::set_factory(nullptr);
	EXPECT_EQ(server, made_by_factory);
	EXPECT_EQ(CameraServer::get_singleton(), server);
}

TEST_F(CameraTest, ServerScriptInterfaceIsRegistered) {
	EXPECT_EQ(ClassDB::get_method_argument_count("CameraServer", "feeds"), 0);
	EXPECT_EQ(ClassDB::get_method_argument_count("CameraServer", "add_feed"), 1);
	EXPECT_TRUE(ClassDB::has_signal("CameraServer", "camera_feeds_updated"));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("CameraServer", "FEED_CBCR_IMAGE", &valid), 1);
	EXPECT_TRUE(valid);
	Object *obj = server;
	obj->set("monitoring_feeds", true);
	EXPECT_TRUE(server->is_monitoring_feeds());
}

} // namespace
