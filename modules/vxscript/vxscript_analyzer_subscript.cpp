// VXScript analyzer: subscripts, 'base[index]' and 'base.name'.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/core_constants.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::Node VXNode;

namespace {

DataType dynamic_type() {
	DataType type;
	type.kind = DataType::VARIANT;
	return type;
}

bool is_packed_array(Variant::Type p_type) {
	return p_type >= Variant::PACKED_BYTE_ARRAY && p_type < Variant::VARIANT_MAX;
}

// Whether a value of p_index's type may index a value of p_base's built-in
// type; true where no rule applies.
bool index_type_accepted(const DataType &p_base, const DataType &p_index) {
	const Variant::Type base = p_base.builtin_type;
	const Variant::Type index = p_index.builtin_type;
	const bool number = index == Variant::INT || index == Variant::FLOAT;
	const bool text = index == Variant::STRING || index == Variant::STRING_NAME;
	if (base == Variant::DICTIONARY) {
		if (!p_base.has_container_element_types()) {
			return true;
		}
		const DataType key_type = p_base.get_container_element_type(0);
		const Variant::Type key = key_type.builtin_type;
		switch (index) {
			case Variant::NIL:
				return key == Variant::OBJECT;
			case Variant::OBJECT:
				return (key == Variant::OBJECT && key_type.can_reference(p_index)) || key == Variant::NIL;
			case Variant::STRING:
			case Variant::STRING_NAME:
				return key == Variant::STRING || key == Variant::STRING_NAME;
			case Variant::INT:
				return key == Variant::INT || key == Variant::FLOAT;
			default:
				return key == index;
		}
	}
	if (p_index.kind != DataType::BUILTIN) {
		return true;
	}
	switch (base) {
		case Variant::STRING:
		case Variant::ARRAY:
			return number;
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::OBJECT:
			return text;
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
			return number || text;
		case Variant::COLOR:
			return index == Variant::INT || text;
		default:
			return !is_packed_array(base) || number;
	}
}

// The built-in type an index access on p_base gives; NIL when the element
// type depends on the index or the container, VARIANT_MAX when the type has
// no elements.
Variant::Type index_result_type(Variant::Type p_base) {
	switch (p_base) {
		case Variant::STRING:
		case Variant::PACKED_STRING_ARRAY:
			return Variant::STRING;
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::QUATERNION:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant::FLOAT;
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			return Variant::INT;
		case Variant::RECT2:
		case Variant::TRANSFORM2D:
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::VECTOR2;
		case Variant::RECT2I:
			return Variant::VECTOR2I;
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::VECTOR3;
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::COLOR;
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant::VECTOR4;
		case Variant::PLANE:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::OBJECT:
		case Variant::ARRAY:
		case Variant::DICTIONARY:
			return Variant::NIL;
		default:
			return Variant::VARIANT_MAX;
	}
}

} // namespace

void VXScriptAnalyzer::reduce_subscript(VXScriptParser::SubscriptNode *p_subscript, bool p_can_be_pseudo_type) {
	VXScriptParser::ExpressionNode *base = p_subscript->base;
	if (base == nullptr) {
		return;
	}
	if (base->type == VXNode::IDENTIFIER) {
		base->reduced = true;
		reduce_identifier(static_cast<VXScriptParser::IdentifierNode *>(base), true);
	} else if (base->type == VXNode::SUBSCRIPT) {
		base->reduced = true;
		reduce_subscript(static_cast<VXScriptParser::SubscriptNode *>(base), true);
	} else {
		reduce_expression(base);
	}

	DataType result;
	if (p_subscript->is_attribute) {
		VXScriptParser::IdentifierNode *attribute = p_subscript->attribute;
		if (attribute == nullptr) {
			return;
		}
		const DataType base_type = base->get_datatype();
		bool valid = false;
		if (base->is_constant && !base_type.is_meta_type) {
			// Members of constant scripts of this language come with member access.
			bool named = false;
			const Variant value = base->reduced_value.get_named(attribute->name, named);
			if (named) {
				valid = true;
				p_subscript->is_constant = true;
				p_subscript->reduced_value = value;
				result = type_from_variant(value, p_subscript);
				p_subscript->set_datatype(result);
				return;
			}
		}
		const bool pseudo_allowed = !base_type.is_pseudo_type || p_can_be_pseudo_type;
		if (base_type.is_variant()) {
			result.kind = DataType::VARIANT;
			valid = pseudo_allowed;
			if (base_type.is_hard_type() && base_type.is_meta_type && base_type.is_pseudo_type) {
				const String base_name = base->type == VXNode::IDENTIFIER ? String(static_cast<VXScriptParser::IdentifierNode *>(base)->name) : String();
				const String enum_name = base_name + "." + String(attribute->name);
				if (CoreConstants::is_global_enum(enum_name)) {
					result = make_global_enum_type(enum_name, StringName(), true);
				} else {
					valid = false;
					mark_node_unsafe(p_subscript);
				}
			} else {
				mark_node_unsafe(p_subscript);
			}
		} else if (!base_type.is_hard_type()) {
			result.kind = DataType::VARIANT;
			valid = pseudo_allowed;
			mark_node_unsafe(p_subscript);
		} else {
			reduce_identifier_from_base(attribute, &base_type);
			const DataType attribute_type = attribute->get_datatype();
			if (attribute_type.is_set()) {
				if (base_type.builtin_type == Variant::DICTIONARY && base_type.has_container_element_types()) {
					const Variant::Type key = base_type.get_container_element_type(0).builtin_type;
					valid = key == Variant::NIL || key == Variant::STRING || key == Variant::STRING_NAME;
					if (base_type.container_element_types.size() > 1) {
						result = base_type.get_container_element_type(1);
						result.type_source = base_type.type_source;
					} else {
						result.kind = DataType::VARIANT;
					}
				} else {
					valid = !attribute_type.is_pseudo_type || p_can_be_pseudo_type;
					result = attribute_type;
					p_subscript->is_constant = attribute->is_constant;
					p_subscript->reduced_value = attribute->reduced_value;
				}
			} else if (!base_type.is_meta_type || !base_type.is_constant) {
				valid = base_type.kind != DataType::BUILTIN;
				if (valid) {
					parser->push_warning(p_subscript, VXScriptWarning::UNSAFE_PROPERTY_ACCESS, { String(attribute->name), base_type.to_string() });
				}
				result.kind = DataType::VARIANT;
				mark_node_unsafe(p_subscript);
			}
		}
		if (!valid) {
			const bool pseudo = result.is_pseudo_type || attribute->get_datatype().is_pseudo_type;
			if (!p_can_be_pseudo_type && pseudo) {
				push_error(vformat("Type \"%s\" in base \"%s\" cannot be used on its own.", attribute->name, type_from_metatype(base_type).to_string()), attribute);
			} else {
				push_error(vformat("Cannot find member \"%s\" in base \"%s\".", attribute->name, type_from_metatype(base_type).to_string()), attribute);
			}
			result.kind = DataType::VARIANT;
		}
		p_subscript->set_datatype(result);
		return;
	}

	VXScriptParser::ExpressionNode *index = p_subscript->index;
	if (index == nullptr) {
		return;
	}
	reduce_expression(index);
	if (base->is_constant && index->is_constant) {
		bool valid = false;
		const Variant value = base->reduced_value.get(index->reduced_value, &valid);
		if (valid) {
			p_subscript->is_constant = true;
			p_subscript->reduced_value = value;
			result = type_from_variant(value, p_subscript);
		} else {
			push_error(vformat("Cannot get index \"%s\" from \"%s\".", index->reduced_value, base->reduced_value), index);
			result.kind = DataType::VARIANT;
		}
		p_subscript->set_datatype(result);
		return;
	}

	const DataType base_type = base->get_datatype();
	const DataType index_type = index->get_datatype();
	if (base_type.is_variant()) {
		result.kind = DataType::VARIANT;
		mark_node_unsafe(p_subscript);
		p_subscript->set_datatype(result);
		return;
	}
	if (!index_type.is_variant()) {
		if (base_type.kind == DataType::BUILTIN) {
			if (!index_type_accepted(base_type, index_type)) {
				push_error(vformat("Invalid index type \"%s\" for a base of type \"%s\".", index_type.to_string(), base_type.to_string()), index);
			}
		} else if (index_type.builtin_type != Variant::STRING && index_type.builtin_type != Variant::STRING_NAME) {
			push_error(vformat("Only \"String\" or \"StringName\" can be used as index for type \"%s\", but received \"%s\".", base_type.to_string(), index_type.to_string()), index);
		}
	}

	if (base_type.kind != DataType::BUILTIN) {
		result = dynamic_type();
	} else {
		const Variant::Type element = index_result_type(base_type.builtin_type);
		if (element == Variant::VARIANT_MAX) {
			push_error(vformat("Cannot use subscript operator on a base of type \"%s\".", base_type.to_string()), base);
			result = dynamic_type();
		} else if (base_type.builtin_type == Variant::ARRAY || base_type.builtin_type == Variant::DICTIONARY) {
			const int slot = base_type.builtin_type == Variant::ARRAY ? 0 : 1;
			if (base_type.container_element_types.size() > slot) {
				result = base_type.get_container_element_type(slot);
				result.type_source = base_type.type_source;
			} else {
				result = dynamic_type();
			}
		} else if (element == Variant::NIL) {
			result = dynamic_type();
		} else {
			result.kind = DataType::BUILTIN;
			result.builtin_type = element;
			result.type_source = base_type.is_hard_type() ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		}
	}
	p_subscript->set_datatype(result);
}
