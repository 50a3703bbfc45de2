// Element-type records of typed containers.
//
// ContainerTypeValidator holds the constraint of a typed Array (one record) or
// Dictionary (one for keys, one for values): a Variant type, for OBJECT an
// optional engine class and an optional script, and the word that names the
// container in messages. Every store into and every search of a container
// passes a private copy of the value through validate(), which accepts it,
// converts it in place along the strict conversion table, or refuses it with a
// report; the container then stores or compares the (converted) copy.
//
// Invariants: a record is filled once by its container's typing operation
// while the container is empty and unshared, and only read afterwards; a
// class name is set only with type OBJECT, a script only with a class name.
// The record owns one counted reference on its script (held in a Variant).
//
// Costs: untyped records and values of the element type (other than OBJECT)
// are decided by comparing two type codes; only OBJECT records reach the
// object database. No locks of its own.
#pragma once

#include "core/variant/variant.h"

// One side's element type, without the message word.
struct ContainerElementType {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	// The element script as an OBJECT Variant (one counted reference), or NIL.
	Variant script;

	ContainerElementType() {}
	ContainerElementType(Variant::Type p_type, const StringName &p_class_name = StringName(), const Variant &p_script = Variant()) :
			type(p_type), class_name(p_class_name), script(p_script) {}
};

struct ContainerTypeValidator {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	// The required script (one counted reference), NIL when none.
	Variant script;
	const char *context = "container";

	// Accepts r_variant as it is, converts it in place (strict conversions
	// only), or reports and answers false leaving it as it was.
	_FORCE_INLINE_ bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		if (type != r_variant.get_type()) {
			return _internal_validate(r_variant, p_operation);
		}
		if (type != Variant::OBJECT) {
			return true;
		}
		return _internal_validate_object(r_variant, p_operation);
	}

	// The object part alone, for a value whose type is already OBJECT.
	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const;

	// Whether a container typed by this record may take over, unchecked, the
	// whole contents of one typed by p_other.
	bool accepts_type_of(const ContainerTypeValidator &p_other) const;

	// Same type, same interned class name, same script object; the context
	// word plays no part.
	bool is_same_type(const ContainerTypeValidator &p_other) const;

	ContainerElementType get_element_type() const { return ContainerElementType(type, class_name, script); }

	// Type of a counted script object held by p_script: the Variant itself
	// when it holds a live script a reference could be taken on, else NIL.
	static Variant script_of(const Variant &p_script);
	// The value of p_type built from the one argument p_from (whose type
	// converts strictly to p_type); false when no value could be built.
	static bool construct_from(Variant::Type p_type, const Variant &p_from, Variant &r_result);
	// What a Variant of p_type holds when built without arguments.
	static Variant default_of(Variant::Type p_type);

private:
	// The type differs from the record's: NIL into OBJECT, strict conversion,
	// or refusal.
	bool _internal_validate(Variant &r_variant, const char *p_operation) const;
};
