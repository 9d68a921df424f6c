// Once-only singleton holder: the first GetInstance runs the creator under
// std::call_once; every call returns the stored pointer and later creators
// are not run. An empty creator on the first call throws std::bad_function_call.
#pragma once

#include <functional>
#include <mutex>

template <typename T>
class CSingleton {
public:
    static T* GetInstance(const std::function<T*()>& create)
    {
        std::call_once(onceFlag(), [&create] { instance() = create(); });
        return instance();
    }

private:
    static std::once_flag& onceFlag()
    {
        static std::once_flag flag;
        return flag;
    }
    static T*& instance()
    {
        static T* p = nullptr;
        return p;
    }
};
