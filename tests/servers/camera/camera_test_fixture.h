#pragma once

// One camera server, a texture-recording rendering server and a main message
// queue per test; the feed signals are collected in arrival order.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FeedSignalLog : public Object {
	VXCLASS(FeedSignalLog, Object)

public:
	std::vector<std::string> got;
	void format_changed() { got.push_back("format_changed"); }
	void frame_changed() { got.push_back("frame_changed"); }
	void feed_added(int p_id) { got.push_back("added " + std::to_string(p_id)); }
	void feed_removed(int p_id) { got.push_back("removed " + std::to_string(p_id)); }

	void listen_to(CameraFeed *p_feed) {
		p_feed->connect("format_changed", callable_mp(this, &FeedSignalLog::format_changed));
		p_feed->connect("frame_changed", callable_mp(this, &FeedSignalLog::frame_changed));
	}
	void listen_to(CameraServer *p_server) {
		p_server->connect("camera_feed_added", callable_mp(this, &FeedSignalLog::feed_added));
		p_server->connect("camera_feed_removed", callable_mp(this, &FeedSignalLog::feed_removed));
	}
	std::vector<std::string> take() {
		std::vector<std::string> result;
		result.swap(got);
		return result;
	}
};

class CameraTest : public ::testing::Test {
protected:
	MessageQueue *queue = nullptr;
	TextureServerRecorder *rs = nullptr;
	CameraServer *server = nullptr;
	FeedSignalLog log;

	static void SetUpTestSuite() {
		ClassDB::register_class<CameraServer>();
		ClassDB::register_class<CameraFeed>();
	}
	void SetUp() override {
		queue = memnew(MessageQueue);
		rs = memnew(TextureServerRecorder);
		server = CameraServer::create();
		log.listen_to(server);
	}
	void TearDown() override {
		if (server) {
			memdelete(server);
		}
		queue->flush();
		memdelete(rs);
		memdelete(queue);
	}

	// Signals queued so far, after running the queue.
	std::vector<std::string> flushed() {
		queue->flush();
		return log.take();
	}
	std::vector<std::string> take_texture_calls() {
		std::vector<std::string> result;
		result.swap(rs->texture_calls);
		return result;
	}
	static Ref<Image> image(int p_width, int p_height) {
		return Image::create_empty(p_width, p_height, false, Image::FORMAT_RGB8);
	}
	Ref<CameraFeed> active_feed() {
		Ref<CameraFeed> feed;
		feed.instantiate();
		log.listen_to(feed.ptr());
		feed->set_active(true);
		take_texture_calls();
		return feed;
	}
};
