#include "servers/xr/xr_interface.h"

#include "servers/xr/xr_server.h"

Array XRInterface::get_supported_environment_blend_modes() {
	Array modes;
	modes.push_back(int(XR_ENV_BLEND_MODE_OPAQUE));
	return modes;
}

bool XRInterface::is_primary() {
	XRServer *xr_server = XRServer::get_singleton();
	ERR_FAIL_NULL_V(xr_server, false);
	return xr_server->get_primary_interface().ptr() == this;
}

void XRInterface::set_primary(bool p_primary) {
	XRServer *xr_server = XRServer::get_singleton();
	ERR_FAIL_NULL(xr_server);
	if (p_primary) {
		ERR_FAIL_COND(!is_initialized());
		// Empty when the last reference is already gone, which clears the
		// primary interface.
		Ref<XRInterface> self;
		if (get_reference_count() > 0) {
			self = Ref<XRInterface>(this);
		}
		xr_server->set_primary_interface(self);
		return;
	}
	if (xr_server->get_primary_interface().ptr() == this) {
		xr_server->set_primary_interface(Ref<XRInterface>());
	}
}

void XRInterface::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_signal(cls, MethodInfo("play_area_changed", PropertyInfo(Variant::INT, "mode")));

	ClassDB::bind_method(D_METHOD("get_name"), &XRInterface::get_name);
	ClassDB::bind_method(D_METHOD("get_capabilities"), &XRInterface::get_capabilities);
	ClassDB::bind_method(D_METHOD("is_primary"), &XRInterface::is_primary);
	ClassDB::bind_method(D_METHOD("set_primary", "primary"), &XRInterface::set_primary);
	ClassDB::bind_method(D_METHOD("is_initialized"), &XRInterface::is_initialized);
	ClassDB::bind_method(D_METHOD("initialize"), &XRInterface::initialize);
	ClassDB::bind_method(D_METHOD("uninitialize"), &XRInterface::uninitialize);
	ClassDB::bind_method(D_METHOD("get_system_info"), &XRInterface::get_system_info);
	ClassDB::bind_method(D_METHOD("get_tracking_status"), &XRInterface::get_tracking_status);
	ClassDB::bind_method(D_METHOD("get_render_target_size"), &XRInterface::get_render_target_size);
	ClassDB::bind_method(D_METHOD("get_view_count"), &XRInterface::get_view_count);
	ClassDB::bind_method(D_METHOD("trigger_haptic_pulse", "action_name", "tracker_name", "frequency", "amplitude", "duration_sec", "delay_sec"), &XRInterface::trigger_haptic_pulse);

	ClassDB::add_property_group(cls, "Interface", "interface_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "interface_is_primary"), "set_primary", "is_primary");

	ClassDB::bind_method(D_METHOD("supports_play_area_mode", "mode"), &XRInterface::supports_play_area_mode);
	ClassDB::bind_method(D_METHOD("get_play_area_mode"), &XRInterface::get_play_area_mode);
	ClassDB::bind_method(D_METHOD("set_play_area_mode", "mode"), &XRInterface::set_play_area_mode);
	ClassDB::bind_method(D_METHOD("get_play_area"), &XRInterface::get_play_area);

	ClassDB::add_property_group(cls, "XR", "xr_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "xr_play_area_mode", PROPERTY_HINT_ENUM, "Unknown,3DOF,Sitting,Roomscale,Stage"), "set_play_area_mode", "get_play_area_mode");

	ClassDB::bind_method(D_METHOD("get_anchor_detection_is_enabled"), &XRInterface::get_anchor_detection_is_enabled);
	ClassDB::bind_method(D_METHOD("set_anchor_detection_is_enabled", "enable"), &XRInterface::set_anchor_detection_is_enabled);
	ClassDB::bind_method(D_METHOD("get_camera_feed_id"), &XRInterface::get_camera_feed_id);
	ClassDB::bind_method(D_METHOD("is_passthrough_supported"), &XRInterface::is_passthrough_supported);
	ClassDB::bind_method(D_METHOD("is_passthrough_enabled"), &XRInterface::is_passthrough_enabled);
	ClassDB::bind_method(D_METHOD("start_passthrough"), &XRInterface::start_passthrough);
	ClassDB::bind_method(D_METHOD("stop_passthrough"), &XRInterface::stop_passthrough);
	ClassDB::bind_method(D_METHOD("get_transform_for_view", "view", "cam_transform"), &XRInterface::get_transform_for_view);
	ClassDB::bind_method(D_METHOD("get_projection_for_view", "view", "aspect", "near", "far"), &XRInterface::get_projection_for_view);
	ClassDB::bind_method(D_METHOD("get_supported_environment_blend_modes"), &XRInterface::get_supported_environment_blend_modes);
	ClassDB::bind_method(D_METHOD("set_environment_blend_mode", "mode"), &XRInterface::set_environment_blend_mode);
	ClassDB::bind_method(D_METHOD("get_environment_blend_mode"), &XRInterface::get_environment_blend_mode);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "environment_blend_mode"), "set_environment_blend_mode", "get_environment_blend_mode");

	ClassDB::add_property_group(cls, "AR", "ar_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "ar_is_anchor_detection_enabled"), "set_anchor_detection_is_enabled", "get_anchor_detection_is_enabled");

	struct Constant {
		const char *enumeration;
		const char *name;
		int64_t value;
	};
	static const Constant constants[] = {
		{ "Capabilities", "XR_NONE", XR_NONE },
		{ "Capabilities", "XR_MONO", XR_MONO },
		{ "Capabilities", "XR_STEREO", XR_STEREO },
		{ "Capabilities", "XR_QUAD", XR_QUAD },
		{ "Capabilities", "XR_VR", XR_VR },
		{ "Capabilities", "XR_AR", XR_AR },
		{ "Capabilities", "XR_EXTERNAL", XR_EXTERNAL },
		{ "TrackingStatus", "XR_NORMAL_TRACKING", XR_NORMAL_TRACKING },
		{ "TrackingStatus", "XR_EXCESSIVE_MOTION", XR_EXCESSIVE_MOTION },
		{ "TrackingStatus", "XR_INSUFFICIENT_FEATURES", XR_INSUFFICIENT_FEATURES },
		{ "TrackingStatus", "XR_UNKNOWN_TRACKING", XR_UNKNOWN_TRACKING },
		{ "TrackingStatus", "XR_NOT_TRACKING", XR_NOT_TRACKING },
		{ "PlayAreaMode", "XR_PLAY_AREA_UNKNOWN", XR_PLAY_AREA_UNKNOWN },
		{ "PlayAreaMode", "XR_PLAY_AREA_3DOF", XR_PLAY_AREA_3DOF },
		{ "PlayAreaMode", "XR_PLAY_AREA_SITTING", XR_PLAY_AREA_SITTING },
		{ "PlayAreaMode", "XR_PLAY_AREA_ROOMSCALE", XR_PLAY_AREA_ROOMSCALE },
		{ "PlayAreaMode", "XR_PLAY_AREA_STAGE", XR_PLAY_AREA_STAGE },
		{ "PlayAreaMode", "XR_PLAY_AREA_CUSTOM", XR_PLAY_AREA_CUSTOM },
		{ "EnvironmentBlendMode", "XR_ENV_BLEND_MODE_OPAQUE", XR_ENV_BLEND_MODE_OPAQUE },
		{ "EnvironmentBlendMode", "XR_ENV_BLEND_MODE_ADDITIVE", XR_ENV_BLEND_MODE_ADDITIVE },
		{ "EnvironmentBlendMode", "XR_ENV_BLEND_MODE_ALPHA_BLEND", XR_ENV_BLEND_MODE_ALPHA_BLEND },
		{ "VRSTextureFormat", "XR_VRS_TEXTURE_FORMAT_UNIFIED", XR_VRS_TEXTURE_FORMAT_UNIFIED },
		{ "VRSTextureFormat", "XR_VRS_TEXTURE_FORMAT_FRAGMENT_SHADING_RATE", XR_VRS_TEXTURE_FORMAT_FRAGMENT_SHADING_RATE },
		{ "VRSTextureFormat", "XR_VRS_TEXTURE_FORMAT_FRAGMENT_DENSITY_MAP", XR_VRS_TEXTURE_FORMAT_FRAGMENT_DENSITY_MAP },
	};
	for (const Constant &c : constants) {
		ClassDB::bind_integer_constant(cls, c.enumeration, c.name, c.value);
	}
}
