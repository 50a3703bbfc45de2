#!/usr/bin/env python3
"""Turns a physics server's operation table into its generated header.

Usage: gen_physics_server_ops.py <table.txt> <MACRO_PREFIX> <out.gen.h> <ServerClass> [<extension order.txt>]

The header defines two macros:
  <PREFIX>_DECLARE     the pure virtual declarations, in slot order;
  <PREFIX>_BIND(cls)   the script bindings, in script registration order; a
                       row of kind "enum" expands to
                       PHYSICS_SERVER_BIND_ENUM(Name), which the including
                       file defines to bind that enumeration's constants;
  <PREFIX>_DEFAULTS    overrides of every operation that change nothing and
                       answer the result type's zero value (a base for do-
                       nothing servers and for test servers that override a
                       few operations);
  <PREFIX>_WRAP_MT     the thread wrapper's forwarders: every operation but
                       the frame-control ones, each through the wrapper's
                       helper of its kind (_creator, _setter, _getter, _main, _main_state,
                       _pass), called with the operation's member pointer
                       (main-thread-only kinds first get the operation's name
                       and the forwarder's file and line, for their report).
With an extension order file also:
  <PREFIX>_EXTENSION   per operation (but the "custom" ones) its required
                       overridable "_<name>" and the override that calls it
                       and answers its result (the empty value when nothing
                       implements it);
  <PREFIX>_EXTENSION_BIND  the overridables' registrations, in the file's
                       order; "@ordinary" expands to
                       PHYSICS_SERVER_EXTENSION_BIND_ORDINARY.
"""
import re
import sys

SIMPLE = {
    "RID": ("RID", "RID"),
    "float": ("real_t", "real_t"),
    "int": ("int", "int"),
    "bool": ("bool", "bool"),
    "32-bit unsigned": ("uint32_t", "uint32_t"),
    "ObjectID": ("ObjectID", "ObjectID"),
    "Variant": ("const Variant &", "Variant"),
    "Callable": ("const Callable &", "Callable"),
    "Transform2D": ("const Transform2D &", "Transform2D"),
    "Vector2": ("const Vector2 &", "Vector2"),
    "Transform3D": ("const Transform3D &", "Transform3D"),
    "Vector3": ("const Vector3 &", "Vector3"),
    "AABB": ("const AABB &", "AABB"),
    "Vector3::Axis": ("Vector3::Axis", "Vector3::Axis"),
    "RenderingHandler": ("PhysicsServer3DRenderingServerHandler *", None),
    "MotionParameters": ("const MotionParameters &", None),
    "Vector2 buffer (out)": ("Vector2 *", None),
    "int (out)": ("int &", None),
    "MotionResult (out; null for none)": ("MotionResult *", None),
    "List of RID (out)": ("List<RID> *", None),
}
# The script motion test's objects, per dimension (set from the server class).
MOTION_OBJECTS = {
    "TestMotionParameters": "const Ref<PhysicsTestMotionParameters%s> &",
    "TestMotionResult": "const Ref<PhysicsTestMotionResult%s> &",
}
DIMENSION = ["2D"]
DEFAULTS = {"false": "false", "(0, 0)": "Vector2()", "zero": "Vector3()", "empty RID": "RID()", "nil": "Variant()", "null": "Variant()"}
# Operations whose constness the table leaves open.
OPEN_CONST = {"space_get_contacts": True, "space_get_contact_count": True, "body_test_motion": True, "is_flushing_queries": True}


def param_type(t):
    t = t.strip()
    if t in SIMPLE:
        return SIMPLE[t][0]
    if t in MOTION_OBJECTS:
        return MOTION_OBJECTS[t] % DIMENSION[0]
    if re.fullmatch(r"[A-Z][A-Za-z0-9]*", t):
        return t  # an enumeration of the class
    raise SystemExit("unknown parameter type: " + t)


def result_type(t):
    t = t.strip()
    if t == "none":
        return "void"
    m = re.fullmatch(r"pointer to (\w+)", t)
    if m:
        return m.group(1) + " *"
    m = re.fullmatch(r"Vector of (\w+)", t)
    if m:
        return "Vector<%s>" % m.group(1)
    if t in SIMPLE:
        return SIMPLE[t][1]
    if re.fullmatch(r"[A-Z][A-Za-z0-9]*", t):
        return t
    raise SystemExit("unknown result type: " + t)


def split_params(text):
    text = text.strip()
    if text == "none":
        return []
    parts = []
    depth = 0
    cur = ""
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == ";" and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    out = []
    for p in parts:
        p = p.strip()
        m = re.fullmatch(r"(\w+): (.+?)(?: = (.+))?", p)
        if m:
            ptype = param_type(m.group(2))
            default = None
            if m.group(3) == "identity":
                default = ptype.replace("const ", "").replace(" &", "") + "()"
            elif m.group(3):
                default = DEFAULTS[m.group(3)]
            out.append((m.group(1), ptype, default))
        else:
            out.append((None, param_type(p), None))  # an unnamed output
    return out


def pname(n, t):
    if not n:
        return "r_list"
    return ("r_" if t in ("int &", "MotionResult *") else "p_") + n


def extension_macros(order_file, prefix, ops, kinds):
    by_name = {o[0]: o for o in ops}
    decl = ["#define %s_EXTENSION \\" % prefix]
    bind = ["#define %s_EXTENSION_BIND \\" % prefix]
    for line in open(order_file, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line == "@ordinary":
            bind.append("\tPHYSICS_SERVER_EXTENSION_BIND_ORDINARY; \\")
            continue
        cols = [c.strip() for c in line.split("|")]
        name = cols[0]
        custom = len(cols) > 2 and cols[2] == "custom"
        name_, params, res, is_const, _ = by_name[name]
        names = [n for n, _, _ in params]
        if len(cols) > 1 and cols[1]:
            names = [n.strip() for n in cols[1].split(",")]
        bind.append("\tVXVIRTUAL_BIND(_%s%s); \\" % (name, "".join(', "%s"' % n for n in names)))
        if custom:
            continue
        types = ", ".join(t for _, t, _ in params)
        macro = "VXVIRTUAL_REQUIRED_CONST" if is_const else "VXVIRTUAL_REQUIRED"
        decl.append("\t%s(%s, _%s%s) \\" % (macro, res, name, ", " + types if types else ""))
        args = ", ".join("%s%s" % (t if t.endswith(("*", "&")) else t + " ", pname(n, t)) for n, t, _ in params)
        call = ", ".join(pname(n, t) for n, t, _ in params)
        if res == "void":
            body = "{ _vxvirtual__%s_call(%s); }" % (name, call)
        else:
            body = "{ %s ret{}; _vxvirtual__%s_call(%sret); return ret; }" % (res, name, call + ", " if call else "")
        decl.append("public: \\")
        decl.append("\t%s %s(%s)%s override %s \\" % (res, name, args, " const" if is_const else "", body))
    decl.append("\tstatic_assert(true)")
    bind.append("\tstatic_assert(true)")
    return decl + [""] + bind + [""]


def main():
    table, prefix, out, base = sys.argv[1:5]
    DIMENSION[0] = base[-2:]
    ops = []
    kinds = {}
    enums = []
    for line in open(table, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        name, params, result, const, script, kind = [c.strip() for c in line.split("|")]
        if kind == "enum":
            enums.append((name.strip("[]"), int(script[1:])))
            continue
        is_const = const == "yes" or (const == "open" and OPEN_CONST.get(name, False))
        pos = int(script[1:]) if script.startswith("#") else None
        ops.append((name, split_params(params), result_type(result), is_const, pos))
        kinds[name] = kind

    lines = ["// generated by scripts/gen_physics_server_ops.py from %s, do not edit" % table.split("/")[-1], "#pragma once", ""]
    lines.append("#define %s_DECLARE \\" % prefix)
    for name, params, res, is_const, _ in ops:
        if kinds[name] == "script":
            continue
        args = ", ".join("%s%s" % (t if t.endswith(("*", "&")) else t + " ", pname(n, t)) for n, t, _ in params)
        lines.append("\tvirtual %s %s(%s)%s = 0; \\" % (res, name, args, " const" if is_const else ""))
    lines.append("\tstatic_assert(true)")
    lines.append("")
    lines.append("#define %s_DEFAULTS \\" % prefix)
    for name, params, res, is_const, _ in ops:
        if kinds[name] == "script":
            continue
        args = ", ".join(t for _, t, _ in params)
        body = "{}" if res == "void" else "{ return {}; }"
        lines.append("\t%s %s(%s)%s override %s \\" % (res, name, args, " const" if is_const else "", body))
    lines.append("\tstatic_assert(true)")
    lines.append("")
    lines.append("#define %s_WRAP_MT \\" % prefix)
    helper = {"creator": "_creator", "setter": "_setter", "getter": "_getter", "main": "_main", "state": "_main_state", "pass": "_pass"}
    for name, params, res, is_const, _ in ops:
        if kinds[name] in ("frame", "script"):
            continue
        decl = ", ".join("%s%s" % (t if t.endswith(("*", "&")) else t + " ", pname(n, t)) for n, t, _ in params)
        call = "".join(", " + pname(n, t) for n, t, _ in params)
        # Main-thread-only forwarders name the operation and the wrapper's
        # header in their refusal.
        site = '"%s", __FILE__, __LINE__, ' % name if kinds[name] in ("main", "state") else ""
        lines.append("\t%s %s(%s)%s override { return %s<%s>(%s&%s::%s%s); } \\" % (res, name, decl, " const" if is_const else "", helper[kinds[name]], res, site, base, name, call))
    lines.append("\tstatic_assert(true)")
    lines.append("")
    if len(sys.argv) > 5:
        lines.extend(extension_macros(sys.argv[5], prefix, ops, kinds))
    lines.append("#define %s_BIND(m_class) \\" % prefix)
    rows = [(o[4], o) for o in ops if o[4]] + [(pos, name) for name, pos in enums]
    for _, row in sorted(rows, key=lambda r: r[0]):
        if isinstance(row, str):
            lines.append("\tPHYSICS_SERVER_BIND_ENUM(%s); \\" % row)
            continue
        name, params, res, is_const, pos = row
        names = "".join(', "%s"' % n for n, _, _ in params)
        defs = "".join(", " + d for _, _, d in params if d)
        lines.append("\tClassDB::bind_method(D_METHOD(\"%s\"%s), &m_class::%s%s); \\" % (name.lstrip("_"), names, name, defs))
    lines.append("\tstatic_assert(true)")
    lines.append("")
    open(out, "w", encoding="utf-8").write("\n".join(lines))


main()
