#include "core/math/dynamic_bvh.h"

#include <limits>

int DynamicBVH::Node::get_index_in_parent() const {
	ERR_FAIL_NULL_V(parent, 0);
	return (parent->children[1] == this) ? 1 : 0;
}

DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, const Bounds &p_bounds, void *p_data) {
	Node *node = node_allocator.alloc();
	CRASH_COND_MSG(!node, "Out of memory");
	node->bounds = p_bounds;
	node->parent = p_parent;
	node->children[0] = nullptr;
	node->children[1] = nullptr;
	node->data = p_data;
	node->serial = next_serial++;
	return node;
}

void DynamicBVH::_free_node(Node *p_node) {
	// A zero serial marks the slot as free for handles that still name it;
	// the pool's pages stay mapped while the tree lives.
	p_node->serial = 0;
	node_allocator.free(p_node);
}

bool DynamicBVH::_is_live_leaf(const LeafID &p_id) const {
	return p_id.serial != 0 && p_id.node->serial == p_id.serial && p_id.node->is_leaf();
}

void DynamicBVH::_place_leaf(Node *p_start, Node *p_leaf) {
	if (bvh_root == nullptr) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}
	Node *sibling = p_start;
	while (sibling->is_internal()) {
		const real_t p0 = p_leaf->bounds.get_proximity_to(sibling->children[0]->bounds);
		const real_t p1 = p_leaf->bounds.get_proximity_to(sibling->children[1]->bounds);
		// Ties and NaN go to children[1].
		sibling = sibling->children[(p0 < p1) ? 0 : 1];
	}
	Node *prev = sibling->parent;
	const int slot = prev ? sibling->get_index_in_parent() : 0;
	Node *node = _create_node(prev, p_leaf->bounds.merge(sibling->bounds), nullptr);
	node->children[0] = sibling;
	sibling->parent = node;
	node->children[1] = p_leaf;
	p_leaf->parent = node;
	if (prev == nullptr) {
		bvh_root = node;
		return;
	}
	prev->children[slot] = node;
	Node *below = node;
	while (prev) {
		if (prev->bounds.contains(below->bounds)) {
			break;
		}
		prev->bounds = prev->children[0]->bounds.merge(prev->children[1]->bounds);
		below = prev;
		prev = prev->parent;
	}
}

void DynamicBVH::_unlink_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return;
	}
	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (prev == nullptr) {
		bvh_root = sibling;
		sibling->parent = nullptr;
		_free_node(parent);
		return;
	}
	prev->children[parent->get_index_in_parent()] = sibling;
	sibling->parent = prev;
	_free_node(parent);
	while (prev) {
		const Bounds old = prev->bounds;
		prev->bounds = prev->children[0]->bounds.merge(prev->children[1]->bounds);
		if (old == prev->bounds) {
			break;
		}
		prev = prev->parent;
	}
}

void DynamicBVH::_delete_subtree(Node *p_node) {
	if (p_node == nullptr) {
		return;
	}
	if (p_node == bvh_root) {
		bvh_root = nullptr;
	}
	LocalVector<Node *> stack;
	stack.push_back(p_node);
	while (stack.size()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node->is_internal()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
		}
		_free_node(node);
	}
}

void DynamicBVH::_detach_leaves(Node *p_node, LocalVector<Node *> &r_leaves) {
	LocalVector<Node *> stack;
	stack.push_back(p_node);
	while (stack.size()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node->is_internal()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
			_free_node(node);
		} else {
			r_leaves.push_back(node);
		}
	}
}

DynamicBVH::Bounds DynamicBVH::_leaves_bounds(Node **p_leaves, int p_count) {
	Bounds bounds = p_leaves[0]->bounds;
	for (int i = 1; i < p_count; i++) {
		bounds = bounds.merge(p_leaves[i]->bounds);
	}
	return bounds;
}

int DynamicBVH::_split_leaves(Node **p_leaves, int p_count, const Vector3 &p_origin, const Vector3 &p_axis) {
	int begin = 0;
	int end = p_count;
	for (;;) {
		while (begin != end && (p_leaves[begin]->bounds.get_center() - p_origin).dot(p_axis) <= 0) {
			begin++;
		}
		if (begin == end) {
			break;
		}
		while (begin != end && !((p_leaves[end - 1]->bounds.get_center() - p_origin).dot(p_axis) <= 0)) {
			end--;
		}
		if (begin == end) {
			break;
		}
		SWAP(p_leaves[begin], p_leaves[end - 1]);
		end--;
		begin++;
	}
	return begin;
}

void DynamicBVH::_merge_bottom_up(Node **p_leaves, int p_count) {
	while (p_count > 1) {
		real_t min_size = std::numeric_limits<real_t>::infinity();
		int min_i = -1;
		int min_j = -1;
		for (int i = 0; i < p_count; i++) {
			for (int j = i + 1; j < p_count; j++) {
				const real_t size = p_leaves[i]->bounds.merge(p_leaves[j]->bounds).get_size();
				if (size < min_size) {
					min_size = size;
					min_i = i;
					min_j = j;
				}
			}
		}
		if (min_i < 0) {
			// Every metric is infinite or NaN: join the first two.
			min_i = 0;
			min_j = 1;
		}
		Node *a = p_leaves[min_i];
		Node *b = p_leaves[min_j];
		Node *node = _create_node(nullptr, a->bounds.merge(b->bounds), nullptr);
		node->children[0] = a;
		node->children[1] = b;
		a->parent = node;
		b->parent = node;
		p_leaves[min_i] = node;
		p_leaves[min_j] = p_leaves[p_count - 1];
		p_count--;
	}
}

DynamicBVH::Node *DynamicBVH::_top_down(Node **p_leaves, int p_count, int p_bu_threshold) {
	ERR_FAIL_COND_V(p_bu_threshold <= 1, nullptr);
	static const Vector3 axes[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

	// Unbalanced splits can make the build as deep as the leaf count, so the
	// subtrees still to build wait on an explicit stack. Each task fills one
	// child slot of an already created node (or the result).
	struct Task {
		int start;
		int count;
		Node *parent;
		int slot;
	};
	LocalVector<Task> stack;
	stack.push_back({ 0, p_count, nullptr, 0 });
	Node *result = nullptr;
	while (stack.size()) {
		const Task task = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		Node **leaves = p_leaves + task.start;
		const int count = task.count;
		Node *sub;
		if (count == 1) {
			sub = leaves[0];
		} else if (count <= p_bu_threshold) {
			_merge_bottom_up(leaves, count);
			sub = leaves[0];
		} else {
			const Bounds bounds = _leaves_bounds(leaves, count);
			const Vector3 origin = bounds.get_center();
			int split_count[3][2] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
			for (int i = 0; i < count; i++) {
				const Vector3 x = leaves[i]->bounds.get_center() - origin;
				for (int j = 0; j < 3; j++) {
					split_count[j][x.dot(axes[j]) > 0 ? 1 : 0]++;
				}
			}
			int best_axis = -1;
			int best_imbalance = count;
			for (int j = 0; j < 3; j++) {
				if (split_count[j][0] > 0 && split_count[j][1] > 0) {
					const int imbalance = int(std::fabs(float(split_count[j][0] - split_count[j][1])));
					if (imbalance < best_imbalance) {
						best_axis = j;
						best_imbalance = imbalance;
					}
				}
			}
			int partition = count / 2 + 1;
			if (best_axis >= 0) {
				partition = _split_leaves(leaves, count, origin, axes[best_axis]);
				if (partition == 0 || partition == count) {
					// Only NaN centres make the split disagree with the counts.
					// Dropping the group would lose its leaves; split it in
					// array order instead so the tree stays whole.
					_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"partition == 0 || partition == p_count\" is true.");
					partition = count / 2 + 1;
				}
			}
			sub = _create_node(nullptr, bounds, nullptr);
			// Left before right, as a recursive build would go.
			stack.push_back({ task.start + partition, count - partition, sub, 1 });
			stack.push_back({ task.start, partition, sub, 0 });
		}
		if (task.parent) {
			task.parent->children[task.slot] = sub;
			sub->parent = task.parent;
		} else {
			result = sub;
			sub->parent = nullptr;
		}
	}
	return result;
}

DynamicBVH::Node *DynamicBVH::_node_sort(Node *n) {
	ERR_FAIL_COND_V(!n->is_internal(), nullptr);
	Node *p = n->parent;
	// Nodes are ordered by creation serial (an address order would make the
	// shape depend on where the pool's pages happen to lie).
	if (p == nullptr || n->serial >= p->serial) {
		return n;
	}
	const int i = n->get_index_in_parent();
	const int j = 1 - i;
	Node *s = p->children[j];
	Node *q = p->parent;
	ERR_FAIL_COND_V(n != p->children[i], nullptr);
	if (q) {
		q->children[p->get_index_in_parent()] = n;
	} else {
		bvh_root = n;
	}
	s->parent = n;
	p->parent = n;
	n->parent = q;
	p->children[0] = n->children[0];
	p->children[1] = n->children[1];
	n->children[0]->parent = p;
	n->children[1]->parent = p;
	n->children[i] = p;
	n->children[j] = s;
	SWAP(p->bounds, n->bounds);
	return p;
}

DynamicBVH::LeafID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = _create_node(nullptr, Bounds::from_aabb(p_box), p_userdata);
	_place_leaf(bvh_root, leaf);
	leaf_count++;
	return LeafID(leaf);
}

bool DynamicBVH::update(const LeafID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	ERR_FAIL_COND_V_MSG(!_is_live_leaf(p_id), false, "The leaf was removed from this tree.");
	Node *leaf = p_id.node;
	const Bounds bounds = Bounds::from_aabb(p_box);
	if (leaf->bounds.min.is_equal_approx(bounds.min) && leaf->bounds.max.is_equal_approx(bounds.max)) {
		return false;
	}
	_unlink_leaf(leaf);
	leaf->bounds = bounds;
	_place_leaf(bvh_root, leaf);
	return true;
}

void DynamicBVH::remove(const LeafID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	ERR_FAIL_COND_MSG(!_is_live_leaf(p_id), "The leaf was removed from this tree.");
	_unlink_leaf(p_id.node);
	_free_node(p_id.node);
	leaf_count--;
}

void DynamicBVH::clear() {
	if (bvh_root) {
		_delete_subtree(bvh_root);
	}
	leaf_count = 0;
	path_bits = 0;
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

int DynamicBVH::get_max_depth() const {
	if (bvh_root == nullptr) {
		return 0;
	}
	struct Entry {
		const Node *node;
		int depth;
	};
	LocalVector<Entry> stack;
	stack.push_back({ bvh_root, 1 });
	int max_depth = 0;
	while (stack.size()) {
		const Entry e = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (e.node->is_internal()) {
			stack.push_back({ e.node->children[1], e.depth + 1 });
			stack.push_back({ e.node->children[0], e.depth + 1 });
		} else {
			max_depth = MAX(max_depth, e.depth);
		}
	}
	return max_depth;
}

void DynamicBVH::collect_leaves(List<LeafID> &r_ids) const {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> stack;
	stack.push_back(bvh_root);
	while (stack.size()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node->is_internal()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
		} else {
			r_ids.push_back(LeafID(node));
		}
	}
}

void DynamicBVH::rebuild_bottom_up() {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> leaves;
	_detach_leaves(bvh_root, leaves);
	_merge_bottom_up(leaves.ptr(), int(leaves.size()));
	bvh_root = leaves[0];
	bvh_root->parent = nullptr;
}

void DynamicBVH::rebuild_top_down(int p_bu_threshold) {
	if (p_bu_threshold <= 1) {
		// Reported by _top_down itself, before anything is detached.
		_top_down(nullptr, 0, p_bu_threshold);
		return;
	}
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> leaves;
	_detach_leaves(bvh_root, leaves);
	bvh_root = _top_down(leaves.ptr(), int(leaves.size()), p_bu_threshold);
}

void DynamicBVH::refine_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	while (bvh_root && p_passes > 0) {
		Node *node = bvh_root;
		uint32_t bit = 0;
		while (node->is_internal()) {
			Node *sorted = _node_sort(node);
			ERR_FAIL_NULL(sorted);
			node = sorted->children[(path_bits >> bit) & 1];
			bit = (bit + 1) & 31;
		}
		_unlink_leaf(node);
		_place_leaf(bvh_root, node);
		path_bits++;
		p_passes--;
	}
}

bool DynamicBVH::_validate() const {
	if (bvh_root == nullptr) {
		ERR_FAIL_COND_V(leaf_count != 0, false);
		return true;
	}
	ERR_FAIL_COND_V(bvh_root->parent != nullptr, false);
	LocalVector<const Node *> stack;
	stack.push_back(bvh_root);
	int leaves = 0;
	while (stack.size()) {
		const Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		ERR_FAIL_COND_V(node->serial == 0 || node->serial >= next_serial, false);
		if (node->is_leaf()) {
			ERR_FAIL_COND_V(node->children[0] != nullptr, false);
			leaves++;
			continue;
		}
		ERR_FAIL_COND_V(node->data != nullptr, false);
		for (int i = 0; i < 2; i++) {
			const Node *child = node->children[i];
			ERR_FAIL_NULL_V(child, false);
			ERR_FAIL_COND_V(child->parent != node, false);
			ERR_FAIL_COND_V(!node->bounds.contains(child->bounds), false);
			stack.push_back(child);
		}
	}
	ERR_FAIL_COND_V(leaves != leaf_count, false);
	return true;
}

DynamicBVH::~DynamicBVH() {
	clear();
}
