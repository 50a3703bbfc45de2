// The process-wide registry of camera feeds. Platform code or scripts create
// feeds and register them with add_feed; consumers find them by index or id
// and read their textures. Look-ups refuse (with a report) while monitoring is
// off; registration works in both states. A platform module may replace the
// plain server through `factory` before start-up calls create().
//
// The constructor makes its object the singleton and the destructor clears
// it, so users of the singleton check it for null. The server holds a Ref to
// each registered feed (a feed added twice is listed twice). Main thread
// only: no operation locks. Linear scans: look-ups cost O(feeds).
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/type_info.h"

class CameraFeed;

class CameraServer : public Object {
	VXCLASS(CameraServer, Object)

public:
	enum FeedImage {
		FEED_RGBA_IMAGE = 0,
		FEED_YCBCR_IMAGE = 0,
		FEED_Y_IMAGE = 0,
		FEED_CBCR_IMAGE = 1,
	};

	typedef CameraServer *(*CreateFunc)();

private:
	static CameraServer *singleton;

protected:
	static CreateFunc factory;

	Mutex mutex;
	bool monitoring_feeds = false;
	Vector<Ref<CameraFeed>> feeds;

	static void _bind_methods();

public:
	static CameraServer *get_singleton() { return singleton; }
	static void set_factory(CreateFunc p_factory) { factory = p_factory; }
	// The factory's server when one is installed, else a plain one.
	static CameraServer *create();

	virtual void set_monitoring_feeds(bool p_monitoring_feeds);
	bool is_monitoring_feeds() const { return monitoring_feeds; }

	// Lowest positive id no registered feed has.
	int find_free_id();
	int get_feed_index(int p_id);
	Ref<CameraFeed> get_feed_by_id(int p_id);

	void add_feed(const Ref<CameraFeed> &p_feed);
	void remove_feed(const Ref<CameraFeed> &p_feed);

	Ref<CameraFeed> get_feed(int p_index);
	int get_feed_count();
	// Typed to CameraFeed; empty while not monitoring.
	Array get_feeds();

	RID feed_texture(int p_id, FeedImage p_which);

	CameraServer();
	~CameraServer() override;
};

VARIANT_ENUM_CAST(CameraServer::FeedImage)
