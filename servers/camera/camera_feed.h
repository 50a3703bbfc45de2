// One camera source. Frames are pushed in as images (packed RGB, packed
// Y/CbCr, or a Y plane plus a CbCr plane) or announced as an external texture
// of a given size; the feed turns them into two rendering-server textures
// whose RIDs stay the same for the feed's whole life, so whoever shows camera
// pictures binds them once. Texture 0 holds the RGB image, the packed Y/CbCr
// image, the Y plane or the external texture; texture 1 the CbCr plane.
//
// Textures are re-created (keeping their RIDs, through texture_replace) when
// the frame size, the CbCr plane's size or the kind of data changes;
// otherwise frames update them in place, and an unchanged external size costs
// no texture call. "format_changed" and "frame_changed" are never emitted
// directly: they are queued on the calling thread's message queue (else the
// main queue), so a capture thread may push frames. One producer at a time;
// no lock.
//
// The id comes from the camera server when the feed is constructed and is
// unique among registered feeds at that moment (feeds built before being
// registered may share one). Without a camera server the feed reports and
// takes id 0.
#pragma once

#include "core/io/image.h"
#include "core/math/transform_2d.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"
#include "core/variant/type_info.h"
#include "servers/camera/camera_server.h"

// A capture format a platform feed offers; the base feed never reads it.
struct FeedFormatInfo {
	int32_t width = 0;
	int32_t height = 0;
	String format;
	int32_t frame_numerator = 0;
	int32_t frame_denominator = 0;
	int32_t pixel_format = 0;
};

class CameraFeed : public RefCounted {
	VXCLASS(CameraFeed, RefCounted)

public:
	enum FeedDataType {
		FEED_NOIMAGE,
		FEED_RGB,
		FEED_YCBCR,
		FEED_YCBCR_SEP,
		FEED_EXTERNAL,
	};

	enum FeedPosition {
		FEED_UNSPECIFIED,
		FEED_FRONT,
		FEED_BACK,
	};

private:
	int32_t id = 0;
	StringName format_changed_name;
	StringName frame_changed_name;

protected:
	String name;
	FeedDataType datatype = FEED_RGB;
	FeedPosition position = FEED_UNSPECIFIED;
	Transform2D transform;
	int32_t frame_width = 0;
	int32_t frame_height = 0;
	Vector<FeedFormatInfo> formats;
	Dictionary parameters;
	int32_t selected_format = -1;
	bool active = false;
	RID texture[2];

	static void _bind_methods();

	VXVIRTUAL(bool, _activate_feed)
	VXVIRTUAL(void, _deactivate_feed)

private:
	// Size of the CbCr plane texture 1 was last made for.
	int32_t cbcr_width = 0;
	int32_t cbcr_height = 0;

	void _setup();
	void _queue_signal(const StringName &p_name);
	// Queues "format_changed" and answers true when texture 0 must be made
	// anew: the kind of data or the size differs from the last frame.
	bool _begin_frame(FeedDataType p_type, int32_t p_width, int32_t p_height);
	void _end_frame(FeedDataType p_type);
	// One packed frame into texture 0 (RGB or Y/CbCr).
	void _set_packed_image(const Ref<Image> &p_image, FeedDataType p_type);

public:
	CameraFeed();
	CameraFeed(const String &p_name, FeedPosition p_position = FEED_UNSPECIFIED);
	~CameraFeed() override;

	int get_id() const { return id; }
	bool is_active() const { return active; }
	// Switching on runs activate_feed and takes effect only when it answers
	// true; switching off runs deactivate_feed. No hook runs when the flag
	// already has the asked value.
	void set_active(bool p_is_active);

	String get_name() const { return name; }
	void set_name(const String &p_name) { name = p_name; }
	FeedPosition get_position() const { return position; }
	void set_position(FeedPosition p_position) { position = p_position; }
	Transform2D get_transform() const { return transform; }
	void set_transform(const Transform2D &p_transform) { transform = p_transform; }
	FeedDataType get_datatype() const { return datatype; }
	int get_frame_width() const { return frame_width; }
	int get_frame_height() const { return frame_height; }

	// Empty RID and a report for a value other than 0 or 1.
	RID get_image_texture(CameraServer::FeedImage p_which) const;
	// 0 and a report for a value other than 0 or 1.
	uint64_t get_texture_tex_id(CameraServer::FeedImage p_feed_image_type) const;

	// The three image setters report a null image and ignore frames while the
	// feed is inactive; set_external works on inactive feeds too and refuses
	// negative sizes.
	void set_rgb_image(const Ref<Image> &p_rgb_img);
	void set_ycbcr_image(const Ref<Image> &p_ycbcr_img);
	void set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img);
	void set_external(int p_width, int p_height);

	virtual bool set_format(int p_index, const Dictionary &p_parameters);
	virtual Array get_formats() const;
	virtual FeedFormatInfo get_current_format() const;
	// The script's or extension's _activate_feed answer; true without one.
	virtual bool activate_feed();
	virtual void deactivate_feed();
};

VARIANT_ENUM_CAST(CameraFeed::FeedDataType)
VARIANT_ENUM_CAST(CameraFeed::FeedPosition)
