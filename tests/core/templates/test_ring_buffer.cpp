#include "core/templates/ring_buffer.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> drain(RingBuffer<int> &p_rb) {
	std::vector<int> out(size_t(p_rb.data_left()));
	EXPECT_EQ(p_rb.read(out.data(), int32_t(out.size())), int32_t(out.size()));
	return out;
}

// Puts the buffer in the state read position p_read, write position p_write
// with values 1, 2, ... held.
void place(RingBuffer<int> &p_rb, int32_t p_read, int32_t p_write) {
	const int32_t size = int32_t(p_rb.size());
	std::vector<int> pad(size_t(p_read), 0);
	p_rb.clear();
	p_rb.write(pad.data(), p_read);
	p_rb.advance_read(p_read);
	const int32_t held = (p_write - p_read + size) % size;
	for (int i = 1; i <= held; i++) {
		ASSERT_EQ(p_rb.write(&i, 1), 1);
	}
}

TEST(RingBuffer, WriteAndReadBackInOrder) {
	RingBuffer<int> rb(3);
	EXPECT_EQ(rb.size(), 8u);
	EXPECT_EQ(rb.space_left(), 7);
	const int in[7] = { 1, 2, 3, 4, 5, 6, 7 };
	EXPECT_EQ(rb.write(in, 7), 7);
	const int more = 8;
	EXPECT_EQ(rb.write(&more, 1), 0);
	EXPECT_EQ(rb.data_left(), 7);
	int out[3];
	EXPECT_EQ(rb.read(out, 3), 3);
	EXPECT_EQ(out[2], 3);
	// Wraps around the end.
	EXPECT_EQ(rb.write(in, 10), 3);
	EXPECT_EQ(drain(rb), (std::vector<int> { 4, 5, 6, 7, 1, 2, 3 }));
	EXPECT_EQ(rb.read(out, 1), 0);
	EXPECT_EQ(rb.data_left(), 0);
}

TEST(RingBuffer, NewBufferHoldsNothing) {
	RingBuffer<int> rb;
	EXPECT_EQ(rb.size(), 1u);
	const int v = 1;
	EXPECT_EQ(rb.write(&v, 1), 0);
}

TEST(RingBuffer, GrowingKeepsWrappedElementsInOrder) {
	RingBuffer<int> rb(3);
	place(rb, 6, 2);
	rb.resize(4);
	EXPECT_EQ(rb.size(), 16u);
	EXPECT_EQ(rb.data_left(), 4);
	EXPECT_EQ(drain(rb), (std::vector<int> { 1, 2, 3, 4 }));
	// Writing continues behind the moved elements.
	const int v = 9;
	rb.write(&v, 1);
	EXPECT_EQ(drain(rb), (std::vector<int> { 9 }));
}

TEST(RingBuffer, ShrinkingKeepsWhatFitsAndRefusesToLoseData) {
	struct Case {
		int32_t read, write;
	};
	// Held elements contiguous, wrapped, at the end, and none.
	const Case cases[] = { { 0, 3 }, { 5, 7 }, { 6, 1 }, { 7, 2 }, { 4, 4 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.read << ".." << c.write);
		RingBuffer<int> rb(3);
		place(rb, c.read, c.write);
		const int32_t held = rb.data_left();
		ErrorCapture errors;
		rb.resize(2);
		EXPECT_EQ(errors.count_reports(), 0u);
		EXPECT_EQ(rb.size(), 4u);
		std::vector<int> want;
		for (int i = 1; i <= held; i++) {
			want.push_back(i);
		}
		EXPECT_EQ(drain(rb), want);
	}
	RingBuffer<int> rb(3);
	place(rb, 6, 3); // 5 held; 4 slots keep at most 3.
	ErrorCapture errors;
	rb.resize(2);
	EXPECT_TRUE(errors.contains("Ring buffer holds more elements than the new size can keep."));
	EXPECT_EQ(rb.size(), 8u);
	EXPECT_EQ(drain(rb), (std::vector<int> { 1, 2, 3, 4, 5 }));
}

TEST(RingBuffer, BadPowersAreRefused) {
	RingBuffer<int> rb(2);
	ErrorCapture errors;
	rb.resize(-1);
	rb.resize(31);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(rb.size(), 4u);
}

TEST(RingBufferThreads, OneWriterOneReader) {
	RingBuffer<int> rb(4);
	constexpr int N = 200000;
	std::thread writer([&] {
		int next = 0;
		int chunk[7];
		while (next < N) {
			int n = 0;
			for (; n < 7 && next + n < N; n++) {
				chunk[n] = next + n;
			}
			next += rb.write(chunk, n);
		}
	});
	int expect = 0;
	bool ordered = true;
	int buf[5];
	while (expect < N) {
		const int got = rb.read(buf, 5);
		for (int i = 0; i < got; i++) {
			ordered = ordered && buf[i] == expect;
			expect++;
		}
	}
	writer.join();
	EXPECT_TRUE(ordered);
	EXPECT_EQ(rb.data_left(), 0);
}

} // namespace
