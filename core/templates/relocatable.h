// Which element types survive being moved by a plain byte copy.
//
// The array containers (CowData, Vector, LocalVector) re-allocate their blocks
// and shift tails with byte moves, running no constructor or destructor. A type
// that points into itself or is registered somewhere by its address breaks when
// moved that way. Such types can't be detected in general, so the trait is
// opt-out: it is true unless a specialization says otherwise, and it rejects
// the standard library types known to keep pointers into themselves (strings
// with an inline buffer; lists, ordered and hashed containers with an embedded
// sentinel node or bucket). Engine types that keep self-pointers specialize
// `is_relocatable` to false.
//
// Compile-time only; no cost at run time.
#pragma once

#include <iosfwd>
#include <type_traits>
#include <utility>

namespace relocatable_detail {
// Node-handle containers (ordered and hashed maps and sets).
template <typename T>
concept HasNodeType = requires { typename T::node_type; typename T::iterator; };
// Lists that splice.
template <typename T>
concept SplicesLikeList = requires(T &a, T &b) { a.splice(a.begin(), b); };
} // namespace relocatable_detail

template <typename T>
struct is_relocatable : std::bool_constant<!relocatable_detail::HasNodeType<T> && !relocatable_detail::SplicesLikeList<T>> {};

template <typename C, typename Tr, typename A>
struct is_relocatable<std::basic_string<C, Tr, A>> : std::false_type {};

template <typename A, typename B>
struct is_relocatable<std::pair<A, B>> : std::bool_constant<is_relocatable<A>::value && is_relocatable<B>::value> {};

template <typename T>
inline constexpr bool is_relocatable_v = is_relocatable<std::remove_cv_t<T>>::value;
