// A read-only netCDF file with whole-variable reads; the Debian data sets
// the map is built from (GSHHG, DCW, ETOPO5) all come in this form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNetCdfFile {
public:
    ~CNetCdfFile();
    bool Open(const std::string& path);
    const std::string& Error() const { return m_strError; }
    bool HasVariable(const std::string& name) const;
    // Whole variables converted to the requested type; empty when missing.
    std::vector<int32_t> Ints(const std::string& name);
    std::vector<uint16_t> UShorts(const std::string& name);
    std::vector<int16_t> Shorts(const std::string& name);
    std::vector<signed char> Bytes(const std::string& name);
    std::vector<double> Doubles(const std::string& name);
    double DoubleAttribute(const std::string& variable, const std::string& name, double fallback);
    std::string TextAttribute(const std::string& variable, const std::string& name);
    // Names of every variable, in file order.
    std::vector<std::string> Variables() const;

private:
    int VariableId(const std::string& name);
    size_t Length(int variable) const;

    int m_iId = -1;
    std::string m_strError;
};
