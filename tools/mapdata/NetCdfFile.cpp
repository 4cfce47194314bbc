/*
 * A read-only wrapper round the netCDF C library that returns whole variables as vectors. The
 * readers look a variable up by name, size the buffer with Length and let the library convert the
 * values. A missing variable or failed read gives an empty vector and leaves m_strError alone, so
 * callers must check sizes. Open has to succeed first; a negative m_iId means that no file is
 * open.
 */
#include "tools/mapdata/NetCdfFile.h"

#include <netcdf.h>

CNetCdfFile::~CNetCdfFile()
{
    if (m_iId >= 0) nc_close(m_iId);
}

bool CNetCdfFile::Open(const std::string& path)
{
    const int status = nc_open(path.c_str(), NC_NOWRITE, &m_iId);
    if (status != NC_NOERR) {
        // The id goes back to -1 so that the destructor and later lookups do not use it.
        m_iId = -1;
        m_strError = path + ": " + nc_strerror(status);
        return false;
    }
    return true;
}

// Returns -1 both when no file is open and when the name is unknown, so the readers need a single
// test.
int CNetCdfFile::VariableId(const std::string& name)
{
    int id = -1;
    if (m_iId < 0 || nc_inq_varid(m_iId, name.c_str(), &id) != NC_NOERR) return -1;
    return id;
}

bool CNetCdfFile::HasVariable(const std::string& name) const
{
    int id = -1;
    return m_iId >= 0 && nc_inq_varid(m_iId, name.c_str(), &id) == NC_NOERR;
}

// Multiplies all dimensions: 2161 by 4320 gives 9335520 values. A scalar has no dimensions and
// counts as 1.
size_t CNetCdfFile::Length(int variable) const
{
    int dims = 0;
    nc_inq_varndims(m_iId, variable, &dims);
    // At least one element, so that data() points at real storage even for a scalar.
    std::vector<int> ids(size_t(dims > 0 ? dims : 1));
    nc_inq_vardimid(m_iId, variable, ids.data());
    size_t total = 1;
    for (int d = 0; d < dims; ++d) {
        size_t len = 0;
        nc_inq_dimlen(m_iId, ids[size_t(d)], &len);
        total *= len;
    }
    return total;
}

std::vector<int32_t> CNetCdfFile::Ints(const std::string& name)
{
    const int v = VariableId(name);
    if (v < 0) return {};
    std::vector<int32_t> out(Length(v));
    // A value that does not fit the target type makes the library report an error, and then the
    // whole result is empty, not partly filled.
    if (nc_get_var_int(m_iId, v, out.data()) != NC_NOERR) return {};
    return out;
}

std::vector<uint16_t> CNetCdfFile::UShorts(const std::string& name)
{
    const int v = VariableId(name);
    if (v < 0) return {};
    std::vector<uint16_t> out(Length(v));
    nc_type type = NC_NAT;
    nc_inq_vartype(m_iId, v, &type);
    // GSHHG keeps its unsigned offsets in signed shorts: take the bits as they are.
    if (type == NC_SHORT) {
        // A stored -1 must come out as 65535. Reading straight into unsigned shorts would report
        // negative values as out of range.
        std::vector<int16_t> raw(out.size());
        if (nc_get_var_short(m_iId, v, raw.data()) != NC_NOERR) return {};
        for (size_t i = 0; i < raw.size(); ++i) out[i] = uint16_t(raw[i]);
        return out;
    }
    if (nc_get_var_ushort(m_iId, v, out.data()) != NC_NOERR) return {};
    return out;
}

std::vector<int16_t> CNetCdfFile::Shorts(const std::string& name)
{
    const int v = VariableId(name);
    if (v < 0) return {};
    std::vector<int16_t> out(Length(v));
    if (nc_get_var_short(m_iId, v, out.data()) != NC_NOERR) return {};
    return out;
}

std::vector<signed char> CNetCdfFile::Bytes(const std::string& name)
{
    const int v = VariableId(name);
    if (v < 0) return {};
    std::vector<signed char> out(Length(v));
    if (nc_get_var_schar(m_iId, v, out.data()) != NC_NOERR) return {};
    return out;
}

std::vector<double> CNetCdfFile::Doubles(const std::string& name)
{
    const int v = VariableId(name);
    if (v < 0) return {};
    std::vector<double> out(Length(v));
    if (nc_get_var_double(m_iId, v, out.data()) != NC_NOERR) return {};
    return out;
}

// An empty variable name selects the file's global attributes. The fallback covers an unknown
// variable as well as an attribute that is missing or not numeric.
double CNetCdfFile::DoubleAttribute(const std::string& variable, const std::string& name, double fallback)
{
    const int v = variable.empty() ? NC_GLOBAL : VariableId(variable);
    double value = fallback;
    // NC_GLOBAL is itself -1, so a negative id means "not found" only when a variable was named.
    if ((!variable.empty() && v < 0) || nc_get_att_double(m_iId, v, name.c_str(), &value) != NC_NOERR)
        return fallback;
    return value;
}

std::string CNetCdfFile::TextAttribute(const std::string& variable, const std::string& name)
{
    const int v = variable.empty() ? NC_GLOBAL : VariableId(variable);
    size_t len = 0;
    if ((!variable.empty() && v < 0) || nc_inq_attlen(m_iId, v, name.c_str(), &len) != NC_NOERR) return {};
    // The library does not end the text with a 0 byte, so the length comes from the file; any zero
    // bytes stored at the end are trimmed.
    std::string text(len, '\0');
    if (nc_get_att_text(m_iId, v, name.c_str(), text.data()) != NC_NOERR) return {};
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::vector<std::string> CNetCdfFile::Variables() const
{
    std::vector<std::string> names;
    int count = 0;
    if (m_iId < 0 || nc_inq_nvars(m_iId, &count) != NC_NOERR) return names;
    // Variable ids run from 0 without gaps, so counting up visits them all.
    for (int v = 0; v < count; ++v) {
        // Room for the longest name and its ending 0 byte; zeroed, so a failed query yields an
        // empty name.
        char name[NC_MAX_NAME + 1] = {};
        nc_inq_varname(m_iId, v, name);
        names.emplace_back(name);
    }
    return names;
}
