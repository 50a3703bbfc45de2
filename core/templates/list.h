// List: the engine's doubly linked list with stable element handles.
//
// An empty list owns nothing but one null pointer. The first added element
// allocates a small header (first, last, count) that is freed again with the
// last element; every element points back at the header of its list, so any
// operation handed an element checks that the element belongs to this list.
// Elements never move: an Element pointer stays valid until that element is
// erased or the list is cleared or destroyed, and can be relinked at either end
// without copying its value (what least-recently-used caches rely on).
//
// Ownership: the list owns its header and elements, allocated one by one
// through the allocator policy A. Copying copies every value into new elements.
// Threads: none of its own; guard a shared list with an outside lock.
// Costs: insertion, removal and moving to either end O(1); find O(n).
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"

template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr;

	public:
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }

		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &get() const { return value; }
		_FORCE_INLINE_ void set(const T &p_value) { value = p_value; }
		_FORCE_INLINE_ T &operator*() { return value; }
		_FORCE_INLINE_ const T &operator*() const { return value; }
		_FORCE_INLINE_ T *operator->() { return &value; }
		_FORCE_INLINE_ const T *operator->() const { return &value; }

		explicit Element(const T &p_value) :
			value(p_value) {}
	};

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int32_t size_cache = 0;

		// Unlinks and frees an element of this header's list.
		bool erase(const Element *p_I) {
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}
			memdelete_allocator<Element, A>(const_cast<Element *>(p_I));
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	void _ensure_data() {
		if (!_data) {
			_data = memnew_allocator(_Data, A);
		}
	}

	void _free_data() {
		memdelete_allocator<_Data, A>(_data);
		_data = nullptr;
	}

	void _copy_from(const List &p_list) {
		for (const Element *it = p_list.front(); it; it = it->next()) {
			push_back(it->value);
		}
	}

public:
	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }

	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }
	_FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }

	Element *push_back(const T &p_value) {
		_ensure_data();
		Element *n = memnew_allocator(Element(p_value), A);
		n->prev_ptr = _data->last;
		n->data = _data;
		if (_data->last) {
			_data->last->next_ptr = n;
		}
		_data->last = n;
		if (!_data->first) {
			_data->first = n;
		}
		_data->size_cache++;
		return n;
	}

	Element *push_front(const T &p_value) {
		_ensure_data();
		Element *n = memnew_allocator(Element(p_value), A);
		n->next_ptr = _data->first;
		n->data = _data;
		if (_data->first) {
			_data->first->prev_ptr = n;
		}
		_data->first = n;
		if (!_data->last) {
			_data->last = n;
		}
		_data->size_cache++;
		return n;
	}

	// The element must belong to this list: anything else stops the program.
	Element *insert_after(Element *p_element, const T &p_value) {
		// A null element would pass the ownership test below and then be
		// dereferenced; it is refused the same way.
		CRASH_COND(!p_element);
		CRASH_COND(p_element && (!_data || p_element->data != _data));

		Element *n = memnew_allocator(Element(p_value), A);
		n->data = _data;
		n->prev_ptr = p_element;
		n->next_ptr = p_element->next_ptr;
		if (p_element->next_ptr) {
			p_element->next_ptr->prev_ptr = n;
		} else {
			_data->last = n;
		}
		p_element->next_ptr = n;
		_data->size_cache++;
		return n;
	}

	// The element must belong to this list: anything else stops the program.
	Element *insert_before(Element *p_element, const T &p_value) {
		CRASH_COND(!p_element);
		CRASH_COND(p_element && (!_data || p_element->data != _data));

		Element *n = memnew_allocator(Element(p_value), A);
		n->data = _data;
		n->next_ptr = p_element;
		n->prev_ptr = p_element->prev_ptr;
		if (p_element->prev_ptr) {
			p_element->prev_ptr->next_ptr = n;
		} else {
			_data->first = n;
		}
		p_element->prev_ptr = n;
		_data->size_cache++;
		return n;
	}

	// Returns false, after a report, when the element is not one of this list's
	// (an empty list holds none). The header goes with the last element.
	bool erase(const Element *p_I) {
		ERR_FAIL_NULL_V(p_I, false);
		ERR_FAIL_COND_V(!_data, false);
		const bool ret = _data->erase(p_I);
		if (_data->size_cache == 0) {
			_free_data();
		}
		return ret;
	}

	Element *find(const T &p_value) {
		for (Element *it = front(); it; it = it->next_ptr) {
			if (it->value == p_value) {
				return it;
			}
		}
		return nullptr;
	}
	const Element *find(const T &p_value) const {
		return const_cast<List *>(this)->find(p_value);
	}

	void move_to_front(Element *p_I) {
		ERR_FAIL_NULL(p_I);
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->prev_ptr) {
			return;
		}
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
		if (_data->last == p_I) {
			_data->last = p_I->prev_ptr;
		}
		if (p_I->next_ptr) {
			p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		}
		p_I->next_ptr = _data->first;
		p_I->prev_ptr = nullptr;
		_data->first->prev_ptr = p_I;
		_data->first = p_I;
	}

	void move_to_back(Element *p_I) {
		ERR_FAIL_NULL(p_I);
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->next_ptr) {
			return;
		}
		if (_data->first == p_I) {
			_data->first = p_I->next_ptr;
		}
		if (p_I->prev_ptr) {
			p_I->prev_ptr->next_ptr = p_I->next_ptr;
		}
		p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		_data->last->next_ptr = p_I;
		p_I->prev_ptr = _data->last;
		p_I->next_ptr = nullptr;
		_data->last = p_I;
	}

	void clear() {
		while (_data && _data->first) {
			// A refused removal means the links are corrupt; stop rather than
			// loop forever.
			if (!erase(_data->first)) {
				break;
			}
		}
	}

	List() = default;
	List(const List &p_list) { _copy_from(p_list); }

	void operator=(const List &p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		_copy_from(p_list);
	}

	~List() {
		clear();
		if (_data) {
			ERR_FAIL_COND(_data->size_cache);
			_free_data();
		}
	}
};
