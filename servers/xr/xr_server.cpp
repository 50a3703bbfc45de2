#include "servers/xr/xr_server.h"

#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"
#include "servers/rendering/rendering_server.h"
#include "servers/xr/xr_tracker.h"

XRServer *XRServer::singleton = nullptr;
XRServer::XRMode XRServer::xr_mode = XRServer::XR_MODE_DEFAULT;

bool XRServer::_on_render_thread() {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	return rendering_server && rendering_server->is_on_render_thread();
}

double XRServer::get_world_scale() const {
	return _on_render_thread() ? render_world_scale : world_scale;
}

Transform3D XRServer::get_world_origin() const {
	return _on_render_thread() ? render_world_origin : world_origin;
}

Transform3D XRServer::get_reference_frame() const {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(rendering_server, reference_frame);
	return rendering_server->is_on_render_thread() ? render_reference_frame : reference_frame;
}

void XRServer::set_world_scale(double p_scale) {
	// A NaN would pass both bounds and poison every adjusted pose.
	ERR_FAIL_COND_MSG(Math::is_nan(p_scale), "The world scale must be a number.");
	world_scale = 0.01 > p_scale ? 0.01 : MIN(1000.0, p_scale);
	set_render_world_scale(world_scale);
}

void XRServer::set_world_origin(const Transform3D &p_world_origin) {
	world_origin = p_world_origin;
	set_render_world_origin(world_origin);
}

namespace {

void emit_reference_frame_changed(Object *p_server) {
	static const LazyStringName signal_name("reference_frame_changed");
	p_server->emit_signal(signal_name);
}

} // namespace

void XRServer::clear_reference_frame() {
	reference_frame = Transform3D();
	set_render_reference_frame(reference_frame);
	emit_reference_frame_changed(this);
}

void XRServer::center_on_hmd(RotationMode p_rotation_mode, bool p_keep_height) {
	if (primary_interface.is_null()) {
		return;
	}
	reference_frame = Transform3D();
	Transform3D head = primary_interface->get_camera_transform();
	if (p_rotation_mode == RESET_BUT_KEEP_TILT) {
		Vector3 z = head.basis.get_column(2);
		z.y = 0.0f;
		if (z.length_squared() > 0.0f) {
			z.normalize();
		}
		const Vector3 y(0, 1, 0);
		Vector3 x = y.cross(z);
		if (x.length_squared() > 0.0f) {
			x.normalize();
		}
		head.basis.set_column(0, x);
		head.basis.set_column(1, y);
		head.basis.set_column(2, z);
	} else if (p_rotation_mode == DONT_RESET_ROTATION) {
		head.basis = Basis();
	}
	if (p_keep_height) {
		head.origin.y = 0.0f;
	}
	reference_frame = head.inverse();
	set_render_reference_frame(reference_frame);
	emit_reference_frame_changed(this);
}

Transform3D XRServer::get_hmd_transform() {
	return primary_interface.is_valid() ? primary_interface->get_camera_transform() : Transform3D();
}

Vector<Ref<XRInterface>> XRServer::_interfaces_snapshot() const {
	MutexLock lock(interfaces_mutex);
	return interfaces;
}

void XRServer::add_interface(const Ref<XRInterface> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	{
		MutexLock lock(interfaces_mutex);
		for (int i = 0; i < interfaces.size(); i++) {
			if (interfaces[i] == p_interface) {
				ERR_PRINT("Interface was already added");
				return;
			}
		}
		interfaces.push_back(p_interface);
	}
	static const LazyStringName signal_name("interface_added");
	emit_signal(signal_name, p_interface->get_name());
}

int XRServer::get_interface_count() const {
	MutexLock lock(interfaces_mutex);
	return interfaces.size();
}

void XRServer::remove_interface(const Ref<XRInterface> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	int idx = -1;
	{
		MutexLock lock(interfaces_mutex);
		idx = interfaces.find(p_interface);
	}
	ERR_FAIL_COND_MSG(idx == -1, "Interface not found.");
	print_verbose("XR: Removed interface \"" + String(p_interface->get_name()) + "\"");
	static const LazyStringName signal_name("interface_removed");
	emit_signal(signal_name, p_interface->get_name());
	MutexLock lock(interfaces_mutex);
	// A handler may have changed the list meanwhile: look again.
	idx = interfaces.find(p_interface);
	if (idx != -1) {
		interfaces.remove_at(idx);
	}
}

Ref<XRInterface> XRServer::get_interface(int p_index) const {
	MutexLock lock(interfaces_mutex);
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), Ref<XRInterface>());
	return interfaces[p_index];
}

Array XRServer::get_interfaces() const {
	Array result;
	result.set_typed(Variant::DICTIONARY, StringName(), Variant());
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		Dictionary entry;
		entry["id"] = i;
		entry["name"] = list[i]->get_name();
		result.push_back(entry);
	}
	return result;
}

Ref<XRInterface> XRServer::find_interface(const String &p_name) const {
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		if (String(list[i]->get_name()) == p_name) {
			return list[i];
		}
	}
	return Ref<XRInterface>();
}

void XRServer::set_primary_interface(const Ref<XRInterface> &p_primary_interface) {
	if (p_primary_interface.is_null()) {
		print_verbose("XR: Clearing primary interface");
		primary_interface.unref();
		return;
	}
	primary_interface = p_primary_interface;
	print_verbose("XR: Primary interface set to: " + String(primary_interface->get_name()));
}

void XRServer::add_tracker(const Ref<XRTracker> &p_tracker) {
	ERR_FAIL_COND(p_tracker.is_null());
	const StringName name = p_tracker->get_tracker_name();
	const Variant value(p_tracker.ptr());
	if (!trackers.has(name)) {
		trackers[name] = value;
		static const LazyStringName signal_name("tracker_added");
		emit_signal(signal_name, name, int(p_tracker->get_tracker_type()));
	} else if (trackers[name] != value) {
		trackers[name] = value;
		static const LazyStringName signal_name("tracker_updated");
		emit_signal(signal_name, name, int(p_tracker->get_tracker_type()));
	}
}

void XRServer::remove_tracker(const Ref<XRTracker> &p_tracker) {
	ERR_FAIL_COND(p_tracker.is_null());
	const StringName name = p_tracker->get_tracker_name();
	if (trackers.has(name)) {
		static const LazyStringName signal_name("tracker_removed");
		emit_signal(signal_name, name, int(p_tracker->get_tracker_type()));
		trackers.erase(name);
	}
}

Dictionary XRServer::get_trackers(int p_tracker_types) {
	Dictionary result;
	const Array values = trackers.values();
	for (int i = 0; i < values.size(); i++) {
		XRPositionalTracker *tracker = Object::cast_to<XRPositionalTracker>(values[i].get_validated_object());
		if (tracker && (int(tracker->get_tracker_type()) & p_tracker_types) != 0) {
			result[tracker->get_tracker_name()] = values[i];
		}
	}
	return result;
}

Ref<XRTracker> XRServer::get_tracker(const StringName &p_name) const {
	if (!trackers.has(p_name)) {
		return Ref<XRTracker>();
	}
	return Ref<XRTracker>(Object::cast_to<XRTracker>(trackers[p_name].get_validated_object()));
}

void XRServer::_add_tracker_bind_compat(const Ref<XRPositionalTracker> &p_tracker) {
	add_tracker(p_tracker);
}

void XRServer::_remove_tracker_bind_compat(const Ref<XRPositionalTracker> &p_tracker) {
	remove_tracker(p_tracker);
}

Ref<XRPositionalTracker> XRServer::_get_tracker_bind_compat(const StringName &p_name) const {
	const Ref<XRTracker> tracker = get_tracker(p_name);
	return Ref<XRPositionalTracker>(Object::cast_to<XRPositionalTracker>(tracker.ptr()));
}

namespace {

void append_unique(PackedStringArray &r_names, const PackedStringArray &p_more) {
	for (int i = 0; i < p_more.size(); i++) {
		if (!r_names.has(p_more[i])) {
			r_names.push_back(p_more[i]);
		}
	}
}

} // namespace

PackedStringArray XRServer::get_suggested_tracker_names() const {
	PackedStringArray names;
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		append_unique(names, list[i]->get_suggested_tracker_names());
	}
	if (names.is_empty()) {
		names.push_back("head");
		names.push_back("left_hand");
		names.push_back("right_hand");
	}
	return names;
}

PackedStringArray XRServer::get_suggested_pose_names(const StringName &p_tracker_name) const {
	PackedStringArray names;
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		append_unique(names, list[i]->get_suggested_pose_names(p_tracker_name));
	}
	if (names.is_empty()) {
		names.push_back("default");
		if (p_tracker_name == StringName("left_hand") || p_tracker_name == StringName("right_hand")) {
			names.push_back("aim");
			names.push_back("grip");
			names.push_back("skeleton");
		}
	}
	return names;
}

namespace {

void queue_on_render_thread(const Callable &p_call) {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rendering_server);
	rendering_server->call_on_render_thread(p_call);
}

// The checks every render-side setter makes before storing.
XRServer *render_side_server() {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(rendering_server, nullptr);
	ERR_FAIL_COND_V(!rendering_server->is_on_render_thread(), nullptr);
	XRServer *xr_server = XRServer::get_singleton();
	ERR_FAIL_NULL_V(xr_server, nullptr);
	return xr_server;
}

} // namespace

void XRServer::set_render_world_scale(double p_scale) {
	queue_on_render_thread(callable_static_fp(&XRServer::_set_render_world_scale).bind(p_scale));
}

void XRServer::set_render_world_origin(const Transform3D &p_origin) {
	queue_on_render_thread(callable_static_fp(&XRServer::_set_render_world_origin).bind(p_origin));
}

void XRServer::set_render_reference_frame(const Transform3D &p_frame) {
	queue_on_render_thread(callable_static_fp(&XRServer::_set_render_reference_frame).bind(p_frame));
}

void XRServer::_set_render_world_scale(double p_scale) {
	if (XRServer *xr_server = render_side_server()) {
		xr_server->render_world_scale = p_scale;
	}
}

void XRServer::_set_render_world_origin(const Transform3D &p_origin) {
	if (XRServer *xr_server = render_side_server()) {
		xr_server->render_world_origin = p_origin;
	}
}

void XRServer::_set_render_reference_frame(const Transform3D &p_frame) {
	if (XRServer *xr_server = render_side_server()) {
		xr_server->render_reference_frame = p_frame;
	}
}

void XRServer::process() {
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		if (list[i].is_valid() && list[i]->is_initialized()) {
			list[i]->process();
		}
	}
}

void XRServer::pre_render() {
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		if (list[i].is_valid() && list[i]->is_initialized() && !list[i]->keeps_base_pre_render()) {
			list[i]->pre_render();
		}
	}
}

void XRServer::end_frame() {
	const Vector<Ref<XRInterface>> list = _interfaces_snapshot();
	for (int i = 0; i < list.size(); i++) {
		if (list[i].is_valid() && list[i]->is_initialized() && !list[i]->keeps_base_end_frame()) {
			list[i]->end_frame();
		}
	}
}

void XRServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_world_scale"), &XRServer::get_world_scale);
	ClassDB::bind_method(D_METHOD("set_world_scale", "scale"), &XRServer::set_world_scale);
	ClassDB::bind_method(D_METHOD("get_world_origin"), &XRServer::get_world_origin);
	ClassDB::bind_method(D_METHOD("set_world_origin", "world_origin"), &XRServer::set_world_origin);
	ClassDB::bind_method(D_METHOD("get_reference_frame"), &XRServer::get_reference_frame);
	ClassDB::bind_method(D_METHOD("clear_reference_frame"), &XRServer::clear_reference_frame);
	ClassDB::bind_method(D_METHOD("center_on_hmd", "rotation_mode", "keep_height"), &XRServer::center_on_hmd);
	ClassDB::bind_method(D_METHOD("get_hmd_transform"), &XRServer::get_hmd_transform);
	ClassDB::bind_method(D_METHOD("set_camera_locked_to_origin", "enabled"), &XRServer::set_camera_locked_to_origin);
	ClassDB::bind_method(D_METHOD("is_camera_locked_to_origin"), &XRServer::is_camera_locked_to_origin);
	ClassDB::bind_method(D_METHOD("add_interface", "interface"), &XRServer::add_interface);
	ClassDB::bind_method(D_METHOD("get_interface_count"), &XRServer::get_interface_count);
	ClassDB::bind_method(D_METHOD("remove_interface", "interface"), &XRServer::remove_interface);
	ClassDB::bind_method(D_METHOD("get_interface", "idx"), &XRServer::get_interface);
	ClassDB::bind_method(D_METHOD("get_interfaces"), &XRServer::get_interfaces);
	ClassDB::bind_method(D_METHOD("find_interface", "name"), &XRServer::find_interface);
	ClassDB::bind_method(D_METHOD("add_tracker", "tracker"), &XRServer::add_tracker);
	ClassDB::bind_method(D_METHOD("remove_tracker", "tracker"), &XRServer::remove_tracker);
	ClassDB::bind_method(D_METHOD("get_trackers", "tracker_types"), &XRServer::get_trackers);
	ClassDB::bind_method(D_METHOD("get_tracker", "tracker_name"), &XRServer::get_tracker);
	ClassDB::bind_method(D_METHOD("get_primary_interface"), &XRServer::get_primary_interface);
	ClassDB::bind_method(D_METHOD("set_primary_interface", "interface"), &XRServer::set_primary_interface);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "world_scale"), "set_world_scale", "get_world_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "world_origin"), "set_world_origin", "get_world_origin");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "camera_locked_to_origin"), "set_camera_locked_to_origin", "is_camera_locked_to_origin");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "primary_interface"), "set_primary_interface", "get_primary_interface");

	static const char *const tracker_names[] = { "TRACKER_HEAD", "TRACKER_CONTROLLER", "TRACKER_BASESTATION", "TRACKER_ANCHOR", "TRACKER_HAND",
		"TRACKER_BODY", "TRACKER_FACE", "TRACKER_ANY_KNOWN", "TRACKER_UNKNOWN", "TRACKER_ANY" };
	static const int tracker_values[] = { TRACKER_HEAD, TRACKER_CONTROLLER, TRACKER_BASESTATION, TRACKER_ANCHOR, TRACKER_HAND,
		TRACKER_BODY, TRACKER_FACE, TRACKER_ANY_KNOWN, TRACKER_UNKNOWN, TRACKER_ANY };
	for (int i = 0; i < 10; i++) {
		ClassDB::bind_integer_constant(cls, "TrackerType", tracker_names[i], tracker_values[i]);
	}
	ClassDB::bind_integer_constant(cls, "RotationMode", "RESET_FULL_ROTATION", RESET_FULL_ROTATION);
	ClassDB::bind_integer_constant(cls, "RotationMode", "RESET_BUT_KEEP_TILT", RESET_BUT_KEEP_TILT);
	ClassDB::bind_integer_constant(cls, "RotationMode", "DONT_RESET_ROTATION", DONT_RESET_ROTATION);

	ClassDB::add_signal(cls, MethodInfo("reference_frame_changed"));
	ClassDB::add_signal(cls, MethodInfo("interface_added", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ClassDB::add_signal(cls, MethodInfo("interface_removed", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ClassDB::add_signal(cls, MethodInfo("tracker_added", PropertyInfo(Variant::STRING_NAME, "tracker_name"), PropertyInfo(Variant::INT, "type")));
	ClassDB::add_signal(cls, MethodInfo("tracker_updated", PropertyInfo(Variant::STRING_NAME, "tracker_name"), PropertyInfo(Variant::INT, "type")));
	ClassDB::add_signal(cls, MethodInfo("tracker_removed", PropertyInfo(Variant::STRING_NAME, "tracker_name"), PropertyInfo(Variant::INT, "type")));

	ClassDB::bind_compatibility_method(D_METHOD("add_tracker", "tracker"), &XRServer::_add_tracker_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("remove_tracker", "tracker"), &XRServer::_remove_tracker_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_tracker", "name"), &XRServer::_get_tracker_bind_compat);
}

XRServer::XRServer() {
	singleton = this;
}

XRServer::~XRServer() {
	primary_interface.unref();
	{
		MutexLock lock(interfaces_mutex);
		interfaces.clear();
	}
	trackers.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
