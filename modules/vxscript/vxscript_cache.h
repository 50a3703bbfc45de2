// The VXScript cache: the one road from a resource path to a parsed tree, an
// analysed tree, a script with its class skeleton (shallow) or a compiled
// script (full), shared by the whole process.
//
// Parser references (VXScriptParserRef) own one file's parser and analyzer
// and remember how far the file was taken; they are reference-counted and
// owned by their users' handles (the parsers of depending scripts, a compile
// in progress), never by the cache, whose index only points at them. A
// stage is stored before it runs, so a request that comes back to a file
// whose stage is running (scripts naming each other) returns at once: that
// ends cycles between scripts. A failed stage is never retried.
//
// Threads: every cache operation but the file readers and the static-script
// table runs under one process-wide lock that the same thread may take
// again (the analyzer, the compiler and a reload call back into the cache on
// the thread that holds it). The lock exists before the cache and after it.
// Lock order: the cache, then the resource loader. Reloads of one script are
// serialised: a thread that finds another one reloading the same path waits
// for it.
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class VXScript;
class VXScriptAnalyzer;
class VXScriptParser;

class VXScriptParserRef : public RefCounted {
	VXCLASS(VXScriptParserRef, RefCounted);

public:
	enum Status {
		EMPTY,
		PARSED,
		INHERITANCE_SOLVED,
		INTERFACE_SOLVED,
		FULLY_SOLVED,
	};

private:
	friend class VXScriptCache;

	VXScriptParser *parser = nullptr;
	VXScriptAnalyzer *analyzer = nullptr;
	Status status = EMPTY;
	Error result = OK;
	String path;
	uint32_t source_hash = 0;
	bool abandoned = false;

public:
	Status get_status() const { return status; }
	// Both create on first need; the analyzer works over get_parser().
	VXScriptParser *get_parser();
	VXScriptAnalyzer *get_analyzer();
	String get_path() const { return path; }
	// djb2 of a token file's bytes, or the string hash of a text file's text;
	// 0 before the first parse and after clear().
	uint32_t get_source_hash() const { return source_hash; }
	// Runs the stages up to p_status; returns the stored result of the last
	// stage that ran (sticky on failure).
	Error raise_status(Status p_status);
	// Back to EMPTY with no parser. The pointers are detached before the
	// parser and analyzer are destroyed, since destroying a tree may release
	// other references that then find this one empty.
	void clear();

	VXScriptParserRef() {}
	~VXScriptParserRef();
};

class VXScriptCache {
	friend class VXScriptParserRef;

	// Parser references by requested (not remapped) path; not owning.
	HashMap<String, VXScriptParserRef *> parser_refs;
	// References taken out of the index while others may still hold them.
	HashMap<String, Vector<ObjectID>> abandoned_parser_refs;
	HashMap<String, Ref<VXScript>> shallow_scripts;
	HashMap<String, Ref<VXScript>> full_scripts;
	// Compiled scripts with static data, by qualified name.
	HashMap<String, Ref<VXScript>> static_scripts;
	// Owner path -> paths requested on its behalf.
	HashMap<String, HashSet<String>> dependencies;
	// Path -> owners whose parser-reference requests named it.
	HashMap<String, HashSet<String>> parser_dependents;
	bool cleared = false;

	static VXScriptCache *singleton;

	// Drops the index entry of a dying reference (unless it was abandoned).
	static void _forget_parser_ref(VXScriptParserRef *p_ref);
	// Reloads inside the worker pool's allowance zone for the cache lock,
	// after any reload of the same path on another thread has ended.
	static Error _reload_serialized(const Ref<VXScript> &p_script, const String &p_path);

public:
	static VXScriptCache *get_singleton() { return singleton; }

	// Null with ERR_FILE_NOT_FOUND when no file exists at the remapped path,
	// with ERR_INVALID_DATA when the indexed reference is being destroyed;
	// else the reference and the result of raising it. r_error always set.
	static Ref<VXScriptParserRef> get_parser_ref(const String &p_path, VXScriptParserRef::Status p_status, Error &r_error, const String &p_owner = String());
	static bool has_parser_ref(const String &p_path);
	// Takes the path's reference out of the index (holders keep it working)
	// and, in turn, the references of every script parsed against it.
	static void remove_parser_ref(const String &p_path);
	// The full or shallow script, else a new shallow one given its class
	// skeleton from a parse. Null (nothing cached) when the file cannot be
	// read; a parse failure is cached and returned in r_error, which is
	// only written on failure and after the parse (pass it in as OK).
	static Ref<VXScript> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner = String());
	// The compiled script; stored as full even when its reload fails (the
	// error comes out in r_error, always set).
	static Ref<VXScript> get_full_script(const String &p_path, Error &r_error, const String &p_owner = String(), bool p_update_from_disk = false);
	// The full, else the shallow script of the path, else null.
	static Ref<VXScript> get_cached_script(const String &p_path);
	// Enters a script reloading itself as the path's shallow script when the
	// cache holds no script for the path.
	static void enter_reloading_script(const String &p_path, VXScript *p_script);
	// The owner becomes full and every script it asked for is fully loaded;
	// returns the error of the last one that failed.
	static Error finish_compiling(const String &p_owner);
	// Refuses null and uncompiled scripts with a report.
	static void add_static_script(const Ref<VXScript> &p_script);
	static void remove_static_script(const String &p_qualified_name);
	// Re-keys shallow and full scripts; drops the old path's parse.
	static void move_script(const String &p_from, const String &p_to);
	static void remove_script(const String &p_path);
	// Empty on failure (reported). No lock.
	static Vector<uint8_t> get_binary_tokens(const String &p_path);
	// UTF-8 text (a byte-order mark skipped); empty on failure. No lock.
	static String get_source_code(const String &p_path);
	// Once: drops every parse and script. Later moves and removals do nothing.
	static void clear();

	VXScriptCache();
	~VXScriptCache();
};
