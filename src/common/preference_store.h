#pragma once
// The key-value preference store: small integers and strings, written only by an explicit Save.
// Keys are opaque data (never file names).

#include <map>
#include <string>
#include <string_view>

namespace velmo {

class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Makes the current contents durable. Returns false when they could not be written.
    virtual bool Save() = 0;
};

// A store kept in memory, for tests and for hosts without a data folder. Save only counts.
class MemoryPreferenceStore : public IPreferenceStore {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetInt(std::string_view key, int value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    bool Save() override;

    int SaveCount() const { return saves; }

private:
    // An int and a string under the same key are one entry: the last write decides its kind.
    struct Value {
        bool isInt = false;
        int intValue = 0;
        std::string text;
    };
    std::map<std::string, Value, std::less<>> values;
    int saves = 0;
};

}  // namespace velmo
