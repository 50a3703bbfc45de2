#include "servers/camera/camera_server.h"

#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"
#include "servers/camera/camera_feed.h"

CameraServer *CameraServer::singleton = nullptr;
CameraServer::CreateFunc CameraServer::factory = nullptr;

#define CAMERA_MONITORING_MSG "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first."

void CameraServer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_monitoring_feeds", "is_monitoring_feeds"), &CameraServer::set_monitoring_feeds);
	ClassDB::bind_method(D_METHOD("is_monitoring_feeds"), &CameraServer::is_monitoring_feeds);
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "monitoring_feeds"), "set_monitoring_feeds", "is_monitoring_feeds");
	ClassDB::set_property_default_value(cls, "monitoring_feeds", false);

	ClassDB::bind_method(D_METHOD("get_feed", "index"), &CameraServer::get_feed);
	ClassDB::bind_method(D_METHOD("get_feed_count"), &CameraServer::get_feed_count);
	ClassDB::bind_method(D_METHOD("feeds"), &CameraServer::get_feeds);
	ClassDB::bind_method(D_METHOD("add_feed", "feed"), &CameraServer::add_feed);
	ClassDB::bind_method(D_METHOD("remove_feed", "feed"), &CameraServer::remove_feed);

	ClassDB::add_signal(cls, MethodInfo("camera_feed_added", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("camera_feed_removed", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("camera_feeds_updated"));

	ClassDB::bind_integer_constant(cls, "FeedImage", "FEED_RGBA_IMAGE", FEED_RGBA_IMAGE);
	ClassDB::bind_integer_constant(cls, "FeedImage", "FEED_YCBCR_IMAGE", FEED_YCBCR_IMAGE);
	ClassDB::bind_integer_constant(cls, "FeedImage", "FEED_Y_IMAGE", FEED_Y_IMAGE);
	ClassDB::bind_integer_constant(cls, "FeedImage", "FEED_CBCR_IMAGE", FEED_CBCR_IMAGE);
}

CameraServer *CameraServer::create() {
	if (factory) {
		return factory();
	}
	CameraServer *server = memnew(CameraServer);
	server->notification(NOTIFICATION_POSTINITIALIZE);
	return server;
}

void CameraServer::set_monitoring_feeds(bool p_monitoring_feeds) {
	monitoring_feeds = p_monitoring_feeds;
}

int CameraServer::find_free_id() {
	for (int candidate = 1;; candidate++) {
		bool used = false;
		for (int i = 0; i < feeds.size(); i++) {
			if (feeds[i]->get_id() == candidate) {
				used = true;
				break;
			}
		}
		if (!used) {
			return candidate;
		}
	}
}

int CameraServer::get_feed_index(int p_id) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, -1, CAMERA_MONITORING_MSG);
	for (int i = 0; i < feeds.size(); i++) {
		if (feeds[i]->get_id() == p_id) {
			return i;
		}
	}
	return -1;
}

Ref<CameraFeed> CameraServer::get_feed_by_id(int p_id) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, CAMERA_MONITORING_MSG);
	const int index = get_feed_index(p_id);
	if (index == -1) {
		return nullptr;
	}
	return feeds[index];
}

void CameraServer::add_feed(const Ref<CameraFeed> &p_feed) {
	ERR_FAIL_COND(p_feed.is_null());
	feeds.push_back(p_feed);
	print_verbose(vformat("CameraServer: Registered camera %s with ID %d and position %d at index %d", p_feed->get_name(), p_feed->get_id(), int(p_feed->get_position()), feeds.size() - 1));
	emit_signal(StringName("camera_feed_added"), p_feed->get_id());
}

void CameraServer::remove_feed(const Ref<CameraFeed> &p_feed) {
	for (int i = 0; i < feeds.size(); i++) {
		if (feeds[i] == p_feed) {
			const int feed_id = p_feed->get_id();
			print_verbose(vformat("CameraServer: Removed camera %s with ID %d and position %d", p_feed->get_name(), feed_id, int(p_feed->get_position())));
			feeds.remove_at(i);
			emit_signal(StringName("camera_feed_removed"), feed_id);
			return;
		}
	}
}

Ref<CameraFeed> CameraServer::get_feed(int p_index) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, CAMERA_MONITORING_MSG);
	ERR_FAIL_INDEX_V(p_index, feeds.size(), nullptr);
	return feeds[p_index];
}

int CameraServer::get_feed_count() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, 0, CAMERA_MONITORING_MSG);
	return feeds.size();
}

namespace {

Array make_feed_array() {
	Array result;
	result.set_typed(Variant::OBJECT, CameraFeed::get_class_static(), Variant());
	return result;
}

} // namespace

Array CameraServer::get_feeds() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, make_feed_array(), CAMERA_MONITORING_MSG);
	Array result = make_feed_array();
	const int count = get_feed_count();
	result.resize(count);
	for (int i = 0; i < count; i++) {
		result[i] = Variant(get_feed(i).ptr());
	}
	return result;
}

RID CameraServer::feed_texture(int p_id, FeedImage p_which) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, RID(), CAMERA_MONITORING_MSG);
	const int index = get_feed_index(p_id);
	ERR_FAIL_COND_V(index == -1, RID());
	const Ref<CameraFeed> feed = get_feed(index);
	return feed->get_image_texture(p_which);
}

CameraServer::CameraServer() {
	singleton = this;
}

CameraServer::~CameraServer() {
	// Cleared even when a later instance took the pointer: users check it.
	singleton = nullptr;
}
