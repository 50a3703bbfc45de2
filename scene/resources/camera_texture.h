// CameraTexture: the live image of a camera feed as a 2D texture. It stores
// only the feed's id and which of the feed's two images to show; size,
// activity and the RID would be looked up in the camera server each time.
// No camera server is part of the build yet, so every lookup finds no feed:
// the texture measures 0, is inactive and shows a placeholder RID.
// Change notifications are deferred to the message queue.
#pragma once

#include "scene/resources/texture.h"

class CameraTexture : public Texture2D {
	VXCLASS(CameraTexture, Texture2D);

	mutable RID _texture;
	int camera_feed_id = 0;
	int which_feed = 0;

	void _notify();

protected:
	static void _bind_methods();

public:
	void set_camera_feed_id(int p_new_id);
	int get_camera_feed_id() const { return camera_feed_id; }
	// Any value is stored; only 0 and 1 name an image of a feed.
	void set_which_feed(int p_which);
	int get_which_feed() const { return which_feed; }
	void set_camera_active(bool p_active);
	bool get_camera_active() const { return false; }

	int get_width() const override { return 0; }
	int get_height() const override { return 0; }
	bool has_alpha() const override { return false; }
	RID get_rid() const override;
	Ref<Image> get_image() const override;

	CameraTexture() {}
	~CameraTexture() override;
};
