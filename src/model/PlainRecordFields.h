#pragma once
// The getter, setter and member of each field of a plain stored record,
// made from its X(Type, name, Name, valueAfterInit) list: values are loaded
// and stored as they are, nothing is checked.

#define ZIB_PLAIN_FIELD_ACCESSORS(Type, name, Name, init) \
    Type name() const { return m_##name; }                \
    void set##Name(const Type &v) { m_##name = v; }

#define ZIB_PLAIN_FIELD_MEMBER(Type, name, Name, init) Type m_##name = init;
