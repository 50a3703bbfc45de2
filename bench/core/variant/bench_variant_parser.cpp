// Reading and writing a large value text (nested arrays and dictionaries of a
// few MB) against nlohmann-json on the same data in JSON form.
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

// Deterministic records: numbers, strings, small arrays and nested
// dictionaries, the shapes that configuration and scene texts hold.
Variant make_data(int p_records) {
	uint32_t seed = 12345;
	const auto next = [&seed]() {
		seed = seed * 1664525u + 1013904223u;
		return seed >> 8;
	};
	Array records;
	for (int i = 0; i < p_records; i++) {
		Dictionary rec;
		rec["id"] = int64_t(i);
		rec["name"] = "record_" + itos(i) + " with \"quotes\"";
		rec["score"] = double(next() % 100000) / 97.0;
		Array tags;
		for (int t = 0; t < 4; t++) {
			tags.push_back("tag" + itos(next() % 50));
		}
		rec["tags"] = tags;
		Array pos;
		for (int c = 0; c < 3; c++) {
			pos.push_back(double(int(next() % 20000) - 10000) / 8.0);
		}
		rec["position"] = pos;
		Array children;
		for (int c = 0; c < 3; c++) {
			Dictionary child;
			child["enabled"] = (next() & 1) != 0;
			child["weight"] = int64_t(next() % 1000);
			child["label"] = "child " + itos(c);
			children.push_back(child);
		}
		rec["children"] = children;
		records.push_back(rec);
	}
	Dictionary root;
	root["version"] = 3;
	root["records"] = records;
	return root;
}

nlohmann::json to_json(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::BOOL:
			return bool(p_value);
		case Variant::INT:
			return int64_t(p_value);
		case Variant::FLOAT:
			return double(p_value);
		case Variant::STRING:
			return std::string(String(p_value).utf8().get_data());
		case Variant::ARRAY: {
			nlohmann::json out = nlohmann::json::array();
			const Array a = p_value;
			for (int i = 0; i < a.size(); i++) {
				out.push_back(to_json(a[i]));
			}
			return out;
		}
		case Variant::DICTIONARY: {
			nlohmann::json out = nlohmann::json::object();
			const Dictionary d = p_value;
			const LocalVector<Variant> keys = d.collect_keys();
			for (uint32_t i = 0; i < keys.size(); i++) {
				out[std::string(String(keys[i]).utf8().get_data())] = to_json(d[keys[i]]);
			}
			return out;
		}
		default:
			return nullptr;
	}
}

struct Data {
	Variant value;
	String text;
	nlohmann::json json;
	std::string json_text;

	Data() {
		value = make_data(12000);
		VariantWriter::write_to_string(value, text);
		json = to_json(value);
		json_text = json.dump();
	}
};

const Data &data() {
	static const Data d;
	return d;
}

struct EngineText {
	static void parse(benchmark::State &p_state) {
		const Data &d = data();
		for (auto _ : p_state) {
			VariantParser::StreamString stream(d.text);
			Variant out;
			String err;
			int line = 0;
			VariantParser::parse(&stream, out, err, line);
			benchmark::DoNotOptimize(out);
		}
		p_state.SetBytesProcessed(int64_t(p_state.iterations()) * d.text.length());
	}
	static void write(benchmark::State &p_state) {
		const Data &d = data();
		for (auto _ : p_state) {
			String out;
			VariantWriter::write_to_string(d.value, out);
			benchmark::DoNotOptimize(out);
		}
		p_state.SetBytesProcessed(int64_t(p_state.iterations()) * d.text.length());
	}
};

struct NlohmannJson {
	static void parse(benchmark::State &p_state) {
		const Data &d = data();
		for (auto _ : p_state) {
			nlohmann::json out = nlohmann::json::parse(d.json_text);
			benchmark::DoNotOptimize(out);
		}
		p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(d.json_text.size()));
	}
	static void write(benchmark::State &p_state) {
		const Data &d = data();
		for (auto _ : p_state) {
			std::string out = d.json.dump();
			benchmark::DoNotOptimize(out);
		}
		p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(d.json_text.size()));
	}
};

template <typename Impl>
void BM_ParseText(benchmark::State &p_state) {
	Impl::parse(p_state);
}

template <typename Impl>
void BM_WriteText(benchmark::State &p_state) {
	Impl::write(p_state);
}

} // namespace

BENCHMARK_TEMPLATE(BM_ParseText, EngineText)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ParseText, NlohmannJson)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteText, EngineText)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteText, NlohmannJson)->Unit(benchmark::kMillisecond);
