#include "core/templates/rb_tree.h"

#include "core/error_reporting/error_macros.h"

constinit RBNode rb_nil = { RBNode::BLACK, &rb_nil, &rb_nil, &rb_nil, nullptr, nullptr };

namespace {

constexpr RBNode *NIL = &rb_nil;

void _set_color(RBNode *p_node, int32_t p_color, const char *p_file) {
	if (unlikely(p_node == NIL && p_color == RBNode::RED)) {
		_err_print_error(FUNCTION_STR, p_file, __LINE__, "Condition \"p_node == _data._nil && p_color == RED\" is true.");
		return;
	}
	p_node->color = p_color;
}

void _rotate_left(RBNode *p_node) {
	RBNode *r = p_node->right;
	p_node->right = r->left;
	if (r->left != NIL) {
		r->left->parent = p_node;
	}
	r->parent = p_node->parent;
	if (p_node == p_node->parent->left) {
		p_node->parent->left = r;
	} else {
		p_node->parent->right = r;
	}
	r->left = p_node;
	p_node->parent = r;
}

void _rotate_right(RBNode *p_node) {
	RBNode *l = p_node->left;
	p_node->left = l->right;
	if (l->right != NIL) {
		l->right->parent = p_node;
	}
	l->parent = p_node->parent;
	if (p_node == p_node->parent->right) {
		p_node->parent->right = l;
	} else {
		p_node->parent->left = l;
	}
	l->right = p_node;
	p_node->parent = l;
}

void _insert_fix_rb(RBNode *p_root, RBNode *p_new_node, const char *p_file) {
	RBNode *node = p_new_node;
	RBNode *nparent = node->parent;
	// The root sentinel is BLACK, so the loop stops below it at the latest.
	while (nparent->color == RBNode::RED) {
		RBNode *granparent = nparent->parent;
		if (nparent == granparent->left) {
			RBNode *uncle = granparent->right;
			if (uncle->color == RBNode::RED) {
				nparent->color = RBNode::BLACK;
				uncle->color = RBNode::BLACK;
				_set_color(granparent, RBNode::RED, p_file);
				node = granparent;
				nparent = node->parent;
			} else {
				if (node == nparent->right) {
					_rotate_left(nparent);
					node = nparent;
					nparent = node->parent;
				}
				nparent->color = RBNode::BLACK;
				_set_color(granparent, RBNode::RED, p_file);
				_rotate_right(granparent);
			}
		} else {
			RBNode *uncle = granparent->left;
			if (uncle->color == RBNode::RED) {
				nparent->color = RBNode::BLACK;
				uncle->color = RBNode::BLACK;
				_set_color(granparent, RBNode::RED, p_file);
				node = granparent;
				nparent = node->parent;
			} else {
				if (node == nparent->left) {
					_rotate_right(nparent);
					node = nparent;
					nparent = node->parent;
				}
				nparent->color = RBNode::BLACK;
				_set_color(granparent, RBNode::RED, p_file);
				_rotate_left(granparent);
			}
		}
	}
	p_root->left->color = RBNode::BLACK;
}

// p_sibling is the sibling of the position a BLACK node left; the walk never
// needs the parent of nil.
void _erase_fix_rb(RBNode *p_root, RBNode *p_sibling, const char *p_file) {
	RBNode *root = p_root->left;
	RBNode *node = NIL;
	RBNode *sibling = p_sibling;
	RBNode *parent = sibling->parent;

	while (node != root) {
		if (sibling->color == RBNode::RED) {
			sibling->color = RBNode::BLACK;
			_set_color(parent, RBNode::RED, p_file);
			if (sibling == parent->right) {
				sibling = sibling->left;
				_rotate_left(parent);
			} else {
				sibling = sibling->right;
				_rotate_right(parent);
			}
		}

		if (sibling->left->color == RBNode::BLACK && sibling->right->color == RBNode::BLACK) {
			_set_color(sibling, RBNode::RED, p_file);
			if (parent->color == RBNode::RED) {
				parent->color = RBNode::BLACK;
				break;
			}
			node = parent;
			parent = node->parent;
			sibling = (node == parent->left) ? parent->right : parent->left;
		} else {
			if (sibling == parent->right) {
				if (sibling->right->color == RBNode::BLACK) {
					sibling->left->color = RBNode::BLACK;
					_set_color(sibling, RBNode::RED, p_file);
					_rotate_right(sibling);
					sibling = sibling->parent;
				}
				_set_color(sibling, parent->color, p_file);
				parent->color = RBNode::BLACK;
				sibling->right->color = RBNode::BLACK;
				_rotate_left(parent);
			} else {
				if (sibling->left->color == RBNode::BLACK) {
					sibling->right->color = RBNode::BLACK;
					_set_color(sibling, RBNode::RED, p_file);
					_rotate_left(sibling);
					sibling = sibling->parent;
				}
				_set_color(sibling, parent->color, p_file);
				parent->color = RBNode::BLACK;
				sibling->left->color = RBNode::BLACK;
				_rotate_right(parent);
			}
			break;
		}
	}

	if (unlikely(NIL->color != RBNode::BLACK)) {
		_err_print_error(FUNCTION_STR, p_file, __LINE__, "Condition \"_data._nil->color != BLACK\" is true.");
	}
}

void _invalid(const char *p_file, const char *p_what) {
	_err_print_error("_validate", p_file, __LINE__, "Red-black tree is inconsistent.", p_what);
}

// Returns the black height of the subtree, or -1 after a report.
int _validate_subtree(const RBNode *p_node, const RBNode *p_parent, const RBNode **r_chain, int32_t *r_count, const char *p_file) {
	if (p_node == NIL) {
		return 1;
	}
	if (p_node->parent != p_parent) {
		_invalid(p_file, "A child's parent link does not name its parent.");
		return -1;
	}
	if (p_node->color != RBNode::RED && p_node->color != RBNode::BLACK) {
		_invalid(p_file, "A node has no valid colour.");
		return -1;
	}
	if (p_node->color == RBNode::RED && (p_node->left->color != RBNode::BLACK || p_node->right->color != RBNode::BLACK)) {
		_invalid(p_file, "A red node has a red child.");
		return -1;
	}
	const int left_height = _validate_subtree(p_node->left, p_node, r_chain, r_count, p_file);
	if (left_height < 0) {
		return -1;
	}
	// In-order position: the chain must be standing on this node.
	if (*r_chain != p_node) {
		_invalid(p_file, "The in-order chain does not follow the tree order.");
		return -1;
	}
	if (p_node->_next && p_node->_next->_prev != p_node) {
		_invalid(p_file, "The chain's back links are not the reverse of its forward links.");
		return -1;
	}
	*r_chain = p_node->_next;
	(*r_count)++;
	const int right_height = _validate_subtree(p_node->right, p_node, r_chain, r_count, p_file);
	if (right_height < 0) {
		return -1;
	}
	if (left_height != right_height) {
		_invalid(p_file, "Two paths to nil hold different numbers of black nodes.");
		return -1;
	}
	return left_height + (p_node->color == RBNode::BLACK ? 1 : 0);
}

} // namespace

namespace rb_tree {

RBNode *_successor(const RBNode *p_root, RBNode *p_node) {
	RBNode *node = p_node;
	if (node->right != NIL) {
		node = node->right;
		while (node->left != NIL) {
			node = node->left;
		}
		return node;
	}
	while (node == node->parent->right) {
		node = node->parent;
	}
	if (node->parent == p_root) {
		return nullptr;
	}
	return node->parent;
}

RBNode *_predecessor(const RBNode *p_root, RBNode *p_node) {
	RBNode *node = p_node;
	if (node->left != NIL) {
		node = node->left;
		while (node->right != NIL) {
			node = node->right;
		}
		return node;
	}
	while (node == node->parent->left) {
		node = node->parent;
	}
	// The first element climbs to the root sentinel itself, whose left child
	// is the tree root.
	if (node == p_root) {
		return nullptr;
	}
	return node->parent;
}

void _link_inserted(RBNode *p_root, RBNode *p_node, const char *p_file) {
	p_node->_next = _successor(p_root, p_node);
	p_node->_prev = _predecessor(p_root, p_node);
	if (p_node->_next) {
		p_node->_next->_prev = p_node;
	}
	if (p_node->_prev) {
		p_node->_prev->_next = p_node;
	}
	_insert_fix_rb(p_root, p_node, p_file);
}

void _unlink(RBNode *p_root, RBNode *p_node, RBNode *p_replace, const char *p_file) {
	RBNode *rp = p_replace;
	// rp has at most one child, and a lone child is RED.
	RBNode *node = (rp->left == NIL) ? rp->right : rp->left;
	RBNode *sibling;
	if (rp == rp->parent->left) {
		rp->parent->left = node;
		sibling = rp->parent->right;
	} else {
		rp->parent->right = node;
		sibling = rp->parent->left;
	}

	if (node->color == RBNode::RED) {
		node->parent = rp->parent;
		_set_color(node, RBNode::BLACK, p_file);
	} else if (rp->color == RBNode::BLACK && rp->parent != p_root) {
		_erase_fix_rb(p_root, sibling, p_file);
	}

	if (rp != p_node) {
		rp->left = p_node->left;
		rp->right = p_node->right;
		rp->parent = p_node->parent;
		rp->color = p_node->color;
		if (p_node->left != NIL) {
			p_node->left->parent = rp;
		}
		if (p_node->right != NIL) {
			p_node->right->parent = rp;
		}
		if (p_node == p_node->parent->left) {
			p_node->parent->left = rp;
		} else {
			p_node->parent->right = rp;
		}
	}

	if (p_node->_next) {
		p_node->_next->_prev = p_node->_prev;
	}
	if (p_node->_prev) {
		p_node->_prev->_next = p_node->_next;
	}
}

RBNode *_leftmost(const RBNode *p_root) {
	RBNode *node = p_root->left;
	if (node == NIL) {
		return nullptr;
	}
	while (node->left != NIL) {
		node = node->left;
	}
	return node;
}

bool _validate_links(const RBNode *p_root, int32_t p_size, const char *p_file) {
	if (NIL->color != RBNode::BLACK || NIL->left != NIL || NIL->right != NIL || NIL->parent != NIL || NIL->_next || NIL->_prev) {
		_invalid(p_file, "The shared nil sentinel was written.");
		return false;
	}
	if (!p_root) {
		if (p_size != 0) {
			_invalid(p_file, "A container without a root counts elements.");
			return false;
		}
		return true;
	}
	if (p_root->color != RBNode::BLACK || p_root->right != NIL || p_root->parent != NIL) {
		_invalid(p_file, "The root sentinel's colour or links changed.");
		return false;
	}
	const RBNode *top = p_root->left;
	if (top != NIL && top->color != RBNode::BLACK) {
		_invalid(p_file, "The tree root is not black.");
		return false;
	}
	const RBNode *chain = _leftmost(p_root);
	if (chain && chain->_prev) {
		_invalid(p_file, "The first element has a predecessor.");
		return false;
	}
	int32_t count = 0;
	if (_validate_subtree(top, p_root, &chain, &count, p_file) < 0) {
		return false;
	}
	if (chain != nullptr) {
		_invalid(p_file, "The in-order chain runs past the last element.");
		return false;
	}
	if (count != p_size) {
		_invalid(p_file, "The element count does not match the tree.");
		return false;
	}
	return true;
}

} // namespace rb_tree
