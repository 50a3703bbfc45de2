// JSON parsing and writing against JsonCpp and RapidJSON on the same text: the
// compact JSON of the nested value of bench_value_dataset.h. Parsing starts
// from the text already in each library's string type (the engine's String,
// std::string for the others) and builds each library's value tree; writing
// starts from that tree and produces compact text. Ratio rows:
// "BM_JSONParse/Engine" against "BM_JSONParse/jsoncpp" and
// "BM_JSONParse/rapidjson", and the same for BM_JSONStringify.
#include "bench/core/io/bench_value_dataset.h"
#include "core/io/json.h"

#include <benchmark/benchmark.h>

#include <json/json.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

namespace {

struct Texts {
	Variant value;
	String text;
	std::string utf8;

	Texts() {
		NativeNode native;
		make_value_dataset(value, native);
		text = JSON::stringify(value, "", false, false);
		utf8 = text.utf8().get_data();
	}
};

Texts &texts() {
	static Texts t;
	return t;
}

void BM_Parse_Engine(benchmark::State &state) {
	const String &text = texts().text;
	for (auto _ : state) {
		Variant data;
		String err;
		int line = 0;
		JSON::parse_text(text, data, err, line);
		benchmark::DoNotOptimize(data);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texts().utf8.size()));
}

void BM_Parse_jsoncpp(benchmark::State &state) {
	const std::string &text = texts().utf8;
	Json::CharReaderBuilder builder;
	std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
	for (auto _ : state) {
		Json::Value root;
		std::string errs;
		reader->parse(text.data(), text.data() + text.size(), &root, &errs);
		benchmark::DoNotOptimize(root);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Parse_rapidjson(benchmark::State &state) {
	const std::string &text = texts().utf8;
	for (auto _ : state) {
		rapidjson::Document doc;
		doc.Parse(text.c_str(), text.size());
		benchmark::DoNotOptimize(doc);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Stringify_Engine(benchmark::State &state) {
	const Variant &value = texts().value;
	for (auto _ : state) {
		String out = JSON::stringify(value, "", false, false);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texts().utf8.size()));
}

void BM_Stringify_jsoncpp(benchmark::State &state) {
	Json::Value root;
	Json::CharReaderBuilder rb;
	std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
	std::string errs;
	const std::string &text = texts().utf8;
	reader->parse(text.data(), text.data() + text.size(), &root, &errs);
	Json::StreamWriterBuilder wb;
	wb["indentation"] = "";
	for (auto _ : state) {
		std::string out = Json::writeString(wb, root);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Stringify_rapidjson(benchmark::State &state) {
	rapidjson::Document doc;
	const std::string &text = texts().utf8;
	doc.Parse(text.c_str(), text.size());
	for (auto _ : state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		doc.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetString());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_Parse_Engine)->Name("BM_JSONParse/Engine");
BENCHMARK(BM_Parse_jsoncpp)->Name("BM_JSONParse/jsoncpp");
BENCHMARK(BM_Parse_rapidjson)->Name("BM_JSONParse/rapidjson");
BENCHMARK(BM_Stringify_Engine)->Name("BM_JSONStringify/Engine");
BENCHMARK(BM_Stringify_jsoncpp)->Name("BM_JSONStringify/jsoncpp");
BENCHMARK(BM_Stringify_rapidjson)->Name("BM_JSONStringify/rapidjson");
