#pragma once

namespace quillstead {

// The process-wide instance of a service that tests can replace: created on first use and kept
// for the life of the process, unless an override is installed (nullptr removes it).
template<typename T>
class SharedInstance
{
public:
    static T &get()
    {
        if (T *replaced = override())
            return *replaced;
        static T *instance = new T; // lives as long as the process
        return *instance;
    }
    static void set(T *replacement) { override() = replacement; }

private:
    static T *&override()
    {
        static T *replaced = nullptr;
        return replaced;
    }
};

} // namespace quillstead
