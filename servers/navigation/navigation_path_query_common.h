// Shared body of the navigation path query objects. The 2D and 3D parameter
// and result classes differ only in their vector type, the packed array that
// carries the path and the layer hint of `navigation_layers`, so each class
// is written once here and stamped out per dimension by its own header.
//
// Arrays handed in by callers are copied, never shared: a query answered on
// another thread replaces the result's arrays with new ones and so never
// writes into an array a script still holds.
//
// None of these objects locks; whoever shares one between threads orders the
// accesses.
#pragma once

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/type_info.h"

#include <algorithm>

namespace navigation_query_detail {

// Copies an array of RIDs into a plain list; elements that are not RIDs
// become the empty RID.
void store_rid_list(LocalVector<RID> &r_list, const Array &p_array);
// A new array typed to RID holding the list's entries in order.
Array rid_list_to_array(const LocalVector<RID> &p_list);
// A new empty array typed to RID.
Array new_rid_array();
// A new array typed to RID holding a copy of the given array's elements.
Array copy_rid_array(const Array &p_array);

inline float non_negative(float p_value) {
	// NaN and negative zero pass unchanged; only values below 0 become 0.
	return p_value < 0.0f ? 0.0f : p_value;
}

} // namespace navigation_query_detail

#define NAVIGATION_PATH_QUERY_PARAMETERS_CLASS(m_class, m_vector)                                                   \
	class m_class : public RefCounted {                                                                           \
		VXCLASS(m_class, RefCounted);                                                                             \
                                                                                                                  \
	public:                                                                                                       \
		enum PathfindingAlgorithm : int32_t {                                                                     \
			PATHFINDING_ALGORITHM_ASTAR = 0,                                                                      \
		};                                                                                                        \
		enum PathPostProcessing : int32_t {                                                                       \
			PATH_POSTPROCESSING_CORRIDORFUNNEL = 0,                                                               \
			PATH_POSTPROCESSING_EDGECENTERED,                                                                     \
			PATH_POSTPROCESSING_NONE,                                                                             \
		};                                                                                                        \
		enum PathMetadataFlags : int32_t {                                                                        \
			PATH_METADATA_INCLUDE_NONE = 0,                                                                       \
			PATH_METADATA_INCLUDE_TYPES = 1,                                                                      \
			PATH_METADATA_INCLUDE_RIDS = 2,                                                                       \
			PATH_METADATA_INCLUDE_OWNERS = 4,                                                                     \
			PATH_METADATA_INCLUDE_ALL = 7,                                                                        \
		};                                                                                                        \
                                                                                                                  \
	private:                                                                                                      \
		PathfindingAlgorithm pathfinding_algorithm = PATHFINDING_ALGORITHM_ASTAR;                                 \
		PathPostProcessing path_postprocessing = PATH_POSTPROCESSING_CORRIDORFUNNEL;                              \
		RID map;                                                                                                  \
		m_vector start_position;                                                                                  \
		m_vector target_position;                                                                                 \
		uint32_t navigation_layers = 1;                                                                           \
		int64_t metadata_flags = PATH_METADATA_INCLUDE_ALL;                                                       \
		bool simplify_path = false;                                                                               \
		float simplify_epsilon = 0.0f;                                                                            \
		LocalVector<RID> excluded_regions;                                                                        \
		LocalVector<RID> included_regions;                                                                        \
		float path_return_max_length = 0.0f;                                                                      \
		float path_return_max_radius = 0.0f;                                                                      \
		int32_t path_search_max_polygons = 4096;                                                                  \
		float path_search_max_distance = 0.0f;                                                                    \
                                                                                                                  \
	protected:                                                                                                    \
		static void _bind_methods();                                                                              \
                                                                                                                  \
	public:                                                                                                       \
		void set_pathfinding_algorithm(PathfindingAlgorithm p_value) { pathfinding_algorithm = p_value; }         \
		PathfindingAlgorithm get_pathfinding_algorithm() const { return pathfinding_algorithm; }                  \
		void set_path_postprocessing(PathPostProcessing p_value) { path_postprocessing = p_value; }               \
		PathPostProcessing get_path_postprocessing() const { return path_postprocessing; }                        \
		void set_map(RID p_map) { map = p_map; }                                                                  \
		RID get_map() const { return map; }                                                                       \
		void set_start_position(const m_vector &p_value) { start_position = p_value; }                            \
		m_vector get_start_position() const { return start_position; }                                            \
		void set_target_position(const m_vector &p_value) { target_position = p_value; }                          \
		m_vector get_target_position() const { return target_position; }                                          \
		void set_navigation_layers(uint32_t p_value) { navigation_layers = p_value; }                             \
		uint32_t get_navigation_layers() const { return navigation_layers; }                                      \
		void set_metadata_flags(int64_t p_flags) { metadata_flags = p_flags; }                                    \
		int64_t get_metadata_flags() const { return metadata_flags; }                                             \
		void set_simplify_path(bool p_enabled) { simplify_path = p_enabled; }                                     \
		bool get_simplify_path() const { return simplify_path; }                                                  \
		void set_simplify_epsilon(float p_value) { simplify_epsilon = navigation_query_detail::non_negative(p_value); } \
		float get_simplify_epsilon() const { return simplify_epsilon; }                                           \
		void set_included_regions(const Array &p_regions) { navigation_query_detail::store_rid_list(included_regions, p_regions); } \
		Array get_included_regions() const { return navigation_query_detail::rid_list_to_array(included_regions); } \
		void set_excluded_regions(const Array &p_regions) { navigation_query_detail::store_rid_list(excluded_regions, p_regions); } \
		Array get_excluded_regions() const { return navigation_query_detail::rid_list_to_array(excluded_regions); } \
		const LocalVector<RID> &get_included_region_list() const { return included_regions; }                   \
		const LocalVector<RID> &get_excluded_region_list() const { return excluded_regions; }                   \
		void set_path_return_max_length(float p_value) { path_return_max_length = navigation_query_detail::non_negative(p_value); } \
		float get_path_return_max_length() const { return path_return_max_length; }                               \
		void set_path_return_max_radius(float p_value) { path_return_max_radius = navigation_query_detail::non_negative(p_value); } \
		float get_path_return_max_radius() const { return path_return_max_radius; }                               \
		void set_path_search_max_polygons(int32_t p_value) { path_search_max_polygons = p_value; }                \
		int32_t get_path_search_max_polygons() const { return path_search_max_polygons; }                         \
		void set_path_search_max_distance(float p_value) { path_search_max_distance = navigation_query_detail::non_negative(p_value); } \
		float get_path_search_max_distance() const { return path_search_max_distance; }                           \
	};

#define NAVIGATION_PATH_QUERY_RESULT_CLASS(m_class, m_vector)                                                       \
	class m_class : public RefCounted {                                                                           \
		VXCLASS(m_class, RefCounted);                                                                             \
                                                                                                                  \
	public:                                                                                                       \
		enum PathSegmentType {                                                                                    \
			PATH_SEGMENT_TYPE_REGION = 0,                                                                         \
			PATH_SEGMENT_TYPE_LINK = 1,                                                                           \
		};                                                                                                        \
                                                                                                                  \
	private:                                                                                                      \
		Vector<m_vector> path;                                                                                    \
		Vector<int32_t> path_types;                                                                               \
		Array path_rids = navigation_query_detail::new_rid_array();                                               \
		Vector<int64_t> path_owner_ids;                                                                           \
		float path_length = 0.0f;                                                                                 \
                                                                                                                  \
	protected:                                                                                                    \
		static void _bind_methods();                                                                              \
                                                                                                                  \
	public:                                                                                                       \
		void set_path(const Vector<m_vector> &p_path) { path = p_path; }                                          \
		const Vector<m_vector> &get_path() const { return path; }                                                 \
		void set_path_types(const Vector<int32_t> &p_types) { path_types = p_types; }                             \
		const Vector<int32_t> &get_path_types() const { return path_types; }                                      \
		/* Copies the elements: the caller's array is never written by a later answer. */                         \
		void set_path_rids(const Array &p_rids) { path_rids = navigation_query_detail::copy_rid_array(p_rids); }  \
		Array get_path_rids() const { return path_rids; }                                                         \
		void set_path_owner_ids(const Vector<int64_t> &p_ids) { path_owner_ids = p_ids; }                         \
		const Vector<int64_t> &get_path_owner_ids() const { return path_owner_ids; }                              \
		void set_path_length(float p_length) { path_length = p_length; }                                          \
		float get_path_length() const { return path_length; }                                                     \
		/* Replaces the four arrays with new ones; the length is kept. */                                         \
		void reset() {                                                                                            \
			path = Vector<m_vector>();                                                                            \
			path_types = Vector<int32_t>();                                                                       \
			path_rids = navigation_query_detail::new_rid_array();                                                 \
			path_owner_ids = Vector<int64_t>();                                                                   \
		}                                                                                                         \
		/* Replaces the four arrays with copies of the lists, leaving the length alone. */                        \
		void store_path_data(const LocalVector<m_vector> &p_path_points, const LocalVector<int32_t> &p_path_types, \
				const LocalVector<RID> &p_path_rids, const LocalVector<int64_t> &p_path_owner_ids) {              \
			navigation_query_detail::copy_into(path, p_path_points);                                              \
			navigation_query_detail::copy_into(path_types, p_path_types);                                         \
			path_rids = navigation_query_detail::rid_list_to_array(p_path_rids);                                  \
			navigation_query_detail::copy_into(path_owner_ids, p_path_owner_ids);                                 \
		}                                                                                                         \
	};

namespace navigation_query_detail {
// Replaces r_out with a new vector holding the list (never writing storage
// that a caller may share).
template <typename T>
void copy_into(Vector<T> &r_out, const LocalVector<T> &p_list) {
	Vector<T> fresh;
	if (p_list.size() != 0) {
		fresh.resize(int64_t(p_list.size()));
		std::copy(p_list.ptr(), p_list.ptr() + p_list.size(), fresh.ptrw());
	}
	r_out = fresh;
}
} // namespace navigation_query_detail

#define NAVIGATION_PATH_QUERY_CASTS(m_params, m_result)            \
	VARIANT_ENUM_CAST(m_params::PathfindingAlgorithm);             \
	VARIANT_ENUM_CAST(m_params::PathPostProcessing);               \
	VARIANT_ENUM_CAST(m_params::PathMetadataFlags);                \
	VARIANT_ENUM_CAST(m_result::PathSegmentType);

// The script registration of both classes of one dimension, in the order
// scripts and documentation rely on.
#define NAVIGATION_PATH_QUERY_BIND(m_params, m_result, m_vector_type, m_path_type, m_layers_hint)                                                   \
	void m_params::_bind_methods() {                                                                                                                \
		ClassDB::bind_method(D_METHOD("set_pathfinding_algorithm", "pathfinding_algorithm"), &m_params::set_pathfinding_algorithm);                \
		ClassDB::bind_method(D_METHOD("get_pathfinding_algorithm"), &m_params::get_pathfinding_algorithm);                                          \
		ClassDB::bind_method(D_METHOD("set_path_postprocessing", "path_postprocessing"), &m_params::set_path_postprocessing);                      \
		ClassDB::bind_method(D_METHOD("get_path_postprocessing"), &m_params::get_path_postprocessing);                                              \
		ClassDB::bind_method(D_METHOD("set_map", "map"), &m_params::set_map);                                                                      \
		ClassDB::bind_method(D_METHOD("get_map"), &m_params::get_map);                                                                              \
		ClassDB::bind_method(D_METHOD("set_start_position", "start_position"), &m_params::set_start_position);                                     \
		ClassDB::bind_method(D_METHOD("get_start_position"), &m_params::get_start_position);                                                        \
		ClassDB::bind_method(D_METHOD("set_target_position", "target_position"), &m_params::set_target_position);                                  \
		ClassDB::bind_method(D_METHOD("get_target_position"), &m_params::get_target_position);                                                      \
		ClassDB::bind_method(D_METHOD("set_navigation_layers", "navigation_layers"), &m_params::set_navigation_layers);                            \
		ClassDB::bind_method(D_METHOD("get_navigation_layers"), &m_params::get_navigation_layers);                                                  \
		ClassDB::bind_method(D_METHOD("set_metadata_flags", "flags"), &m_params::set_metadata_flags);                                              \
		ClassDB::bind_method(D_METHOD("get_metadata_flags"), &m_params::get_metadata_flags);                                                        \
		ClassDB::bind_method(D_METHOD("set_simplify_path", "enabled"), &m_params::set_simplify_path);                                              \
		ClassDB::bind_method(D_METHOD("get_simplify_path"), &m_params::get_simplify_path);                                                          \
		ClassDB::bind_method(D_METHOD("set_simplify_epsilon", "epsilon"), &m_params::set_simplify_epsilon);                                        \
		ClassDB::bind_method(D_METHOD("get_simplify_epsilon"), &m_params::get_simplify_epsilon);                                                    \
		ClassDB::bind_method(D_METHOD("set_included_regions", "regions"), &m_params::set_included_regions);                                        \
		ClassDB::bind_method(D_METHOD("get_included_regions"), &m_params::get_included_regions);                                                    \
		ClassDB::bind_method(D_METHOD("set_excluded_regions", "regions"), &m_params::set_excluded_regions);                                        \
		ClassDB::bind_method(D_METHOD("get_excluded_regions"), &m_params::get_excluded_regions);                                                    \
		ClassDB::bind_method(D_METHOD("set_path_return_max_length", "length"), &m_params::set_path_return_max_length);                             \
		ClassDB::bind_method(D_METHOD("get_path_return_max_length"), &m_params::get_path_return_max_length);                                        \
		ClassDB::bind_method(D_METHOD("set_path_return_max_radius", "radius"), &m_params::set_path_return_max_radius);                             \
		ClassDB::bind_method(D_METHOD("get_path_return_max_radius"), &m_params::get_path_return_max_radius);                                        \
		ClassDB::bind_method(D_METHOD("set_path_search_max_polygons", "max_polygons"), &m_params::set_path_search_max_polygons);                   \
		ClassDB::bind_method(D_METHOD("get_path_search_max_polygons"), &m_params::get_path_search_max_polygons);                                    \
		ClassDB::bind_method(D_METHOD("set_path_search_max_distance", "distance"), &m_params::set_path_search_max_distance);                       \
		ClassDB::bind_method(D_METHOD("get_path_search_max_distance"), &m_params::get_path_search_max_distance);                                    \
		const StringName cls = get_class_static();                                                                                                  \
		ClassDB::add_property(cls, PropertyInfo(Variant::RID, "map"), "set_map", "get_map");                                                       \
		ClassDB::add_property(cls, PropertyInfo(m_vector_type, "start_position"), "set_start_position", "get_start_position");                     \
		ClassDB::add_property(cls, PropertyInfo(m_vector_type, "target_position"), "set_target_position", "get_target_position");                  \
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "navigation_layers", m_layers_hint), "set_navigation_layers", "get_navigation_layers"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "pathfinding_algorithm", PROPERTY_HINT_ENUM, "AStar"), "set_pathfinding_algorithm", "get_pathfinding_algorithm"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "path_postprocessing", PROPERTY_HINT_ENUM, "Corridorfunnel,Edgecentered,None"), "set_path_postprocessing", "get_path_postprocessing"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "metadata_flags", PROPERTY_HINT_FLAGS, "Include Types,Include RIDs,Include Owners"), "set_metadata_flags", "get_metadata_flags"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "simplify_path"), "set_simplify_path", "get_simplify_path");                        \
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "simplify_epsilon"), "set_simplify_epsilon", "get_simplify_epsilon");              \
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "excluded_regions", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_excluded_regions", "get_excluded_regions"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "included_regions", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_included_regions", "get_included_regions"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_return_max_length"), "set_path_return_max_length", "get_path_return_max_length"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_return_max_radius"), "set_path_return_max_radius", "get_path_return_max_radius"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "path_search_max_polygons"), "set_path_search_max_polygons", "get_path_search_max_polygons"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_search_max_distance"), "set_path_search_max_distance", "get_path_search_max_distance"); \
		ClassDB::bind_integer_constant(cls, "PathfindingAlgorithm", "PATHFINDING_ALGORITHM_ASTAR", PATHFINDING_ALGORITHM_ASTAR);                   \
		ClassDB::bind_integer_constant(cls, "PathPostProcessing", "PATH_POSTPROCESSING_CORRIDORFUNNEL", PATH_POSTPROCESSING_CORRIDORFUNNEL);       \
		ClassDB::bind_integer_constant(cls, "PathPostProcessing", "PATH_POSTPROCESSING_EDGECENTERED", PATH_POSTPROCESSING_EDGECENTERED);           \
		ClassDB::bind_integer_constant(cls, "PathPostProcessing", "PATH_POSTPROCESSING_NONE", PATH_POSTPROCESSING_NONE);                           \
		ClassDB::bind_integer_constant(cls, "PathMetadataFlags", "PATH_METADATA_INCLUDE_NONE", PATH_METADATA_INCLUDE_NONE, true);                 \
		ClassDB::bind_integer_constant(cls, "PathMetadataFlags", "PATH_METADATA_INCLUDE_TYPES", PATH_METADATA_INCLUDE_TYPES, true);               \
		ClassDB::bind_integer_constant(cls, "PathMetadataFlags", "PATH_METADATA_INCLUDE_RIDS", PATH_METADATA_INCLUDE_RIDS, true);                 \
		ClassDB::bind_integer_constant(cls, "PathMetadataFlags", "PATH_METADATA_INCLUDE_OWNERS", PATH_METADATA_INCLUDE_OWNERS, true);             \
		ClassDB::bind_integer_constant(cls, "PathMetadataFlags", "PATH_METADATA_INCLUDE_ALL", PATH_METADATA_INCLUDE_ALL, true);                   \
	}                                                                                                                                               \
	void m_result::_bind_methods() {                                                                                                                \
		ClassDB::bind_method(D_METHOD("set_path", "path"), &m_result::set_path);                                                                   \
		ClassDB::bind_method(D_METHOD("get_path"), &m_result::get_path);                                                                            \
		ClassDB::bind_method(D_METHOD("set_path_types", "path_types"), &m_result::set_path_types);                                                 \
		ClassDB::bind_method(D_METHOD("get_path_types"), &m_result::get_path_types);                                                                \
		ClassDB::bind_method(D_METHOD("set_path_rids", "path_rids"), &m_result::set_path_rids);                                                    \
		ClassDB::bind_method(D_METHOD("get_path_rids"), &m_result::get_path_rids);                                                                  \
		ClassDB::bind_method(D_METHOD("set_path_owner_ids", "path_owner_ids"), &m_result::set_path_owner_ids);                                     \
		ClassDB::bind_method(D_METHOD("get_path_owner_ids"), &m_result::get_path_owner_ids);                                                        \
		ClassDB::bind_method(D_METHOD("set_path_length", "length"), &m_result::set_path_length);                                                   \
		ClassDB::bind_method(D_METHOD("get_path_length"), &m_result::get_path_length);                                                              \
		ClassDB::bind_method(D_METHOD("reset"), &m_result::reset);                                                                                  \
		const StringName cls = get_class_static();                                                                                                  \
		ClassDB::add_property(cls, PropertyInfo(m_path_type, "path"), "set_path", "get_path");                                                     \
		ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_INT32_ARRAY, "path_types"), "set_path_types", "get_path_types");                   \
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "path_rids", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_path_rids", "get_path_rids"); \
		ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_INT64_ARRAY, "path_owner_ids"), "set_path_owner_ids", "get_path_owner_ids");       \
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_length"), "set_path_length", "get_path_length");                             \
		ClassDB::bind_integer_constant(cls, "PathSegmentType", "PATH_SEGMENT_TYPE_REGION", PATH_SEGMENT_TYPE_REGION);                              \
		ClassDB::bind_integer_constant(cls, "PathSegmentType", "PATH_SEGMENT_TYPE_LINK", PATH_SEGMENT_TYPE_LINK);                                  \
	}
