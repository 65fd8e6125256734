/*
 * Turns one list of field names into a static VisitFields function that hands a visitor each
 * field's name and a reference to the field. Self is a template parameter, so the same function
 * serves a mutable record being read and a const record being written. The list is unrolled by the
 * preprocessor: VELMO_WIRE_FOR_EACH counts the names, picks the VELMO_WIRE_FE macro of that size,
 * and that macro works down to VELMO_WIRE_FE_1. The Record concept then recognises structs that
 * have such a function.
 */
#pragma once
// The backend's records as plain structs: a record lists its fields once with VELMO_WIRE_FIELDS, and
// the JSON key of each field is its name. Field kinds: `WireText` (a string or null), bool,
// std::int32_t, std::int64_t, nested records, and `std::optional<std::vector<...>>` of those. This
// header declares records without the JSON library; reading and writing them is wire_json.h.

#include <optional>
#include <string>

namespace velmo {

// A JSON text field: none is null.
using WireText = std::optional<std::string>;

// Lists the fields of a record in declaration order. Use inside the struct.
#define VELMO_WIRE_FIELDS(...)                                 \
    template <typename Self, typename Visitor>                 \
    static void VisitFields(Self& self, Visitor&& visit) {     \
        VELMO_WIRE_FOR_EACH(VELMO_WIRE_VISIT_ONE, __VA_ARGS__) \
    }
// A record without fields needs this macro, because an empty VELMO_WIRE_FIELDS() still counts as
// one blank argument and would expand to a visit of a nameless member. The record still satisfies
// Record.
#define VELMO_WIRE_NO_FIELDS                   \
    template <typename Self, typename Visitor> \
    static void VisitFields(Self&, Visitor&&) {}

// For a field named linked this gives visit("linked", self.linked); so renaming a member also
// changes its JSON key.
#define VELMO_WIRE_VISIT_ONE(field) visit(#field, self.field);

// Up to 32 fields.
#define VELMO_WIRE_EXPAND(x) x
// Ends the chain: the last name is visited and nothing is passed on.
#define VELMO_WIRE_FE_1(m, x) m(x)
// Visits the first name and leaves the rest to the macro one smaller, which keeps declaration
// order. Separate numbered macros are needed because a macro does not expand again inside its own
// expansion.
#define VELMO_WIRE_FE_2(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_1(m, __VA_ARGS__))
#define VELMO_WIRE_FE_3(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_2(m, __VA_ARGS__))
#define VELMO_WIRE_FE_4(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_3(m, __VA_ARGS__))
#define VELMO_WIRE_FE_5(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_4(m, __VA_ARGS__))
#define VELMO_WIRE_FE_6(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_5(m, __VA_ARGS__))
#define VELMO_WIRE_FE_7(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_6(m, __VA_ARGS__))
#define VELMO_WIRE_FE_8(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_7(m, __VA_ARGS__))
#define VELMO_WIRE_FE_9(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_8(m, __VA_ARGS__))
#define VELMO_WIRE_FE_10(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_9(m, __VA_ARGS__))
#define VELMO_WIRE_FE_11(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_10(m, __VA_ARGS__))
#define VELMO_WIRE_FE_12(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_11(m, __VA_ARGS__))
#define VELMO_WIRE_FE_13(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_12(m, __VA_ARGS__))
#define VELMO_WIRE_FE_14(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_13(m, __VA_ARGS__))
#define VELMO_WIRE_FE_15(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_14(m, __VA_ARGS__))
#define VELMO_WIRE_FE_16(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_15(m, __VA_ARGS__))
#define VELMO_WIRE_FE_17(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_16(m, __VA_ARGS__))
#define VELMO_WIRE_FE_18(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_17(m, __VA_ARGS__))
#define VELMO_WIRE_FE_19(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_18(m, __VA_ARGS__))
#define VELMO_WIRE_FE_20(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_19(m, __VA_ARGS__))
#define VELMO_WIRE_FE_21(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_20(m, __VA_ARGS__))
#define VELMO_WIRE_FE_22(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_21(m, __VA_ARGS__))
#define VELMO_WIRE_FE_23(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_22(m, __VA_ARGS__))
#define VELMO_WIRE_FE_24(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_23(m, __VA_ARGS__))
#define VELMO_WIRE_FE_25(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_24(m, __VA_ARGS__))
#define VELMO_WIRE_FE_26(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_25(m, __VA_ARGS__))
#define VELMO_WIRE_FE_27(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_26(m, __VA_ARGS__))
#define VELMO_WIRE_FE_28(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_27(m, __VA_ARGS__))
#define VELMO_WIRE_FE_29(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_28(m, __VA_ARGS__))
#define VELMO_WIRE_FE_30(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_29(m, __VA_ARGS__))
#define VELMO_WIRE_FE_31(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_30(m, __VA_ARGS__))
#define VELMO_WIRE_FE_32(m, x, ...) m(x) VELMO_WIRE_EXPAND(VELMO_WIRE_FE_31(m, __VA_ARGS__))
// Yields its 33rd argument. With three fields, those fill _1 to _3 and the list from
// VELMO_WIRE_FE_32 downwards starts at _4, so the 33rd argument is the 30th of that list,
// VELMO_WIRE_FE_3. With 33 fields the result would be the last field's name instead of a macro.
#define VELMO_WIRE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, \
                        _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, name, ...) \
    name
// The macros must stay in descending order without gaps, since the choice rests on position alone.
// A higher limit needs a new VELMO_WIRE_FE macro, another parameter in VELMO_WIRE_PICK and another
// entry at the front here.
#define VELMO_WIRE_FOR_EACH(m, ...)                                                               \
    VELMO_WIRE_EXPAND(VELMO_WIRE_PICK(                                                            \
        __VA_ARGS__, VELMO_WIRE_FE_32, VELMO_WIRE_FE_31, VELMO_WIRE_FE_30, VELMO_WIRE_FE_29,      \
        VELMO_WIRE_FE_28, VELMO_WIRE_FE_27, VELMO_WIRE_FE_26, VELMO_WIRE_FE_25, VELMO_WIRE_FE_24, \
        VELMO_WIRE_FE_23, VELMO_WIRE_FE_22, VELMO_WIRE_FE_21, VELMO_WIRE_FE_20, VELMO_WIRE_FE_19, \
        VELMO_WIRE_FE_18, VELMO_WIRE_FE_17, VELMO_WIRE_FE_16, VELMO_WIRE_FE_15, VELMO_WIRE_FE_14, \
        VELMO_WIRE_FE_13, VELMO_WIRE_FE_12, VELMO_WIRE_FE_11, VELMO_WIRE_FE_10, VELMO_WIRE_FE_9,  \
        VELMO_WIRE_FE_8, VELMO_WIRE_FE_7, VELMO_WIRE_FE_6, VELMO_WIRE_FE_5, VELMO_WIRE_FE_4,      \
        VELMO_WIRE_FE_3, VELMO_WIRE_FE_2, VELMO_WIRE_FE_1)(m, __VA_ARGS__))

namespace wire {

// Tests that VisitFields can be called with a name-and-reference visitor, not that the field types
// are supported; an unsupported type is stopped by the static_assert in ReadValue or WriteValue.
template <typename T>
concept Record = requires(T& r) {
    T::VisitFields(r, [](const char*, auto&) {});
};

}  // namespace wire
}  // namespace velmo
