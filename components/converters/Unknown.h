// The small part of a component object model that the converter plug-ins
// need: reference-counted interfaces found by id through QueryInterface.
#pragma once

#include <cctype>
#include <cstdint>

namespace mvcom {

using HRESULT = int32_t;
inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kNoInterface = HRESULT(0x80004002u);
inline constexpr HRESULT kPointer = HRESULT(0x80004003u);
inline constexpr HRESULT kFail = HRESULT(0x80004005u);
inline constexpr HRESULT kNoAggregation = HRESULT(0x80040110u);
inline constexpr HRESULT kClassNotAvailable = HRESULT(0x80040111u);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// Interface, class and category ids travel as their registry text
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", compared without regard to case.
inline bool IsEqualId(const char* a, const char* b)
{
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

inline constexpr const char* IID_IUnknown = "{00000000-0000-0000-C000-000000000046}";

class IUnknown {
public:
    // On success *object holds the interface with one reference added.
    virtual HRESULT QueryInterface(const char* iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

} // namespace mvcom
