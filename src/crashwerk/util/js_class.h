// The addons' wrapped JavaScript classes: a constructor that refuses calls without `new`,
// prototype methods that run only on instances of their own class, and a factory function
// ("get...Instance") that returns a new instance on every call.
//
// JsClass<T> owns, per class T, the constructor reference of each Node environment that
// loaded the addon and the set of live native objects. A native T belongs to its JavaScript
// object and is deleted when that object is collected. A method whose receiver is not a live
// T of this addon throws TypeError "Illegal invocation" before its body runs, so a foreign
// object (another class, another addon, a plain object with the prototype) is never read.
// All entry points run on the JavaScript thread of their environment; no C++ exception
// leaves them.
#ifndef CRASHWERK_UTIL_JS_CLASS_H_
#define CRASHWERK_UTIL_JS_CLASS_H_

#include <napi.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "util/addon_module.h"
#include "util/func_callback_args_util.h"

namespace VodIdo {

// Runs `body`, turning a C++ exception into a pending JavaScript error.
template <class Body>
napi_value GuardedCall(napi_env env, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    napi_throw_error(env, nullptr, "out of memory");
  } catch (...) {
    napi_throw_error(env, nullptr, "internal error");
  }
  return nullptr;
}

// A module function: napi_value Fn(const Napi::CallbackInfo&).
template <Napi::Value (*Fn)(const Napi::CallbackInfo&)>
napi_value ModuleFunction(napi_env env, napi_callback_info cbinfo) {
  return GuardedCall(env, [&]() -> napi_value {
    Napi::CallbackInfo info(env, cbinfo);
    Napi::Value result = Fn(info);
    return result.IsEmpty() ? nullptr : static_cast<napi_value>(result);
  });
}

struct JsClassDescription {
  const char* class_name;        // "ImDump"
  const char* factory_name;      // "getImDumpInstance"
  const wchar_t* ctor_source;    // source file named by "Create Instance Error!"
  const wchar_t* ctor_function;  // "VodIdo::CImDump::CImDumpJs"
  std::uint32_t ctor_line;       // 93
};

struct JsMethod {
  const char* name;
  napi_callback callback;
};

template <class T>
class JsClass {
 public:
  // Defines the class with its methods in order, sets exports[class_name] and
  // exports[factory_name]. False when Node-API refused (an exception may be pending).
  static bool Define(napi_env env, napi_value exports, const JsClassDescription& description,
                     std::initializer_list<JsMethod> methods) {
    State& state = GetState();
    {
      std::lock_guard<std::mutex> hold(state.lock);
      state.description = description;
    }
    std::vector<napi_property_descriptor> props;
    for (const JsMethod& m : methods) {
      napi_property_descriptor d{};
      d.utf8name = m.name;
      d.method = m.callback;
      d.attributes =
          static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
      props.push_back(d);
    }
    napi_value ctor = nullptr;
    if (napi_define_class(env, description.class_name, NAPI_AUTO_LENGTH, Construct, nullptr, props.size(),
                          props.data(), &ctor) != napi_ok) {
      return false;
    }
    napi_ref ref = nullptr;
    if (napi_create_reference(env, ctor, 1, &ref) != napi_ok) return false;
    KeepConstructor(env, ref);
    return napi_set_named_property(env, exports, description.class_name, ctor) == napi_ok &&
           ExportFunction(env, exports, description.factory_name, Factory);
  }

  // The native object of `object` when it is a live T created by this class; else null.
  static T* Unwrap(napi_env env, napi_value object) {
    void* data = nullptr;
    if (napi_unwrap(env, object, &data) != napi_ok || data == nullptr) return nullptr;
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.live.count(data) != 0 ? static_cast<T*>(data) : nullptr;
  }

  // A prototype method: napi_value Fn(T& self, const Napi::CallbackInfo&).
  template <Napi::Value (*Fn)(T&, const Napi::CallbackInfo&)>
  static napi_value Method(napi_env env, napi_callback_info cbinfo) {
    return GuardedCall(env, [&]() -> napi_value {
      Napi::CallbackInfo info(env, cbinfo);
      T* self = Unwrap(env, info.This());
      if (self == nullptr) {
        napi_throw_type_error(env, nullptr, "Illegal invocation");
        return nullptr;
      }
      Napi::Value result = Fn(*self, info);
      return result.IsEmpty() ? nullptr : static_cast<napi_value>(result);
    });
  }

 private:
  struct State {
    std::mutex lock;
    JsClassDescription description{};
    std::vector<std::pair<napi_env, napi_ref>> constructors;
    std::unordered_set<void*> live;
  };

  static State& GetState() {
    static State state;
    return state;
  }

  static void KeepConstructor(napi_env env, napi_ref ref) {
    State& state = GetState();
    bool first_for_env = true;
    {
      std::lock_guard<std::mutex> hold(state.lock);
      for (auto& entry : state.constructors) {
        if (entry.first == env) {
          napi_delete_reference(env, entry.second);
          entry.second = ref;
          first_for_env = false;
        }
      }
      if (first_for_env) state.constructors.emplace_back(env, ref);
    }
    if (first_for_env) napi_add_env_cleanup_hook(env, ForgetEnv, env);
  }

  static void ForgetEnv(void* arg) {
    napi_env env = static_cast<napi_env>(arg);
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    auto& list = state.constructors;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [env](const std::pair<napi_env, napi_ref>& e) { return e.first == env; }),
               list.end());
  }

  static napi_value Construct(napi_env env, napi_callback_info cbinfo) {
    return GuardedCall(env, [&]() -> napi_value {
      napi_value new_target = nullptr;
      napi_value self = nullptr;
      if (napi_get_new_target(env, cbinfo, &new_target) != napi_ok ||
          napi_get_cb_info(env, cbinfo, nullptr, nullptr, &self, nullptr) != napi_ok) {
        return nullptr;
      }
      if (new_target == nullptr) {
        JsClassDescription description = CurrentDescription();
        CFuncCallbackArgsUtil::ThrowArgsError(description.ctor_source, description.ctor_function,
                                              description.ctor_line, env, L"Create Instance Error!");
        return nullptr;
      }
      auto native = std::make_unique<T>();
      {
        State& state = GetState();
        std::lock_guard<std::mutex> hold(state.lock);
        state.live.insert(native.get());
      }
      if (napi_wrap(env, self, native.get(), Finalize, nullptr, nullptr) != napi_ok) {
        Forget(native.get());
        return nullptr;
      }
      native.release();  // owned by the JavaScript object from here on
      return self;
    });
  }

  static napi_value Factory(napi_env env, napi_callback_info) {
    return GuardedCall(env, [&]() -> napi_value {
      napi_value ctor = nullptr;
      napi_ref ref = ConstructorOf(env);
      if (ref == nullptr || napi_get_reference_value(env, ref, &ctor) != napi_ok ||
          ctor == nullptr) {
        return nullptr;
      }
      napi_value instance = nullptr;
      if (napi_new_instance(env, ctor, 0, nullptr, &instance) != napi_ok) return nullptr;
      return instance;
    });
  }

  static void Finalize(napi_env, void* data, void*) {
    Forget(data);
    std::unique_ptr<T> owned(static_cast<T*>(data));
  }

  static void Forget(void* data) {
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.live.erase(data);
  }

  static JsClassDescription CurrentDescription() {
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.description;
  }

  static napi_ref ConstructorOf(napi_env env) {
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    for (const auto& entry : state.constructors) {
      if (entry.first == env) return entry.second;
    }
    return nullptr;
  }
};

}  // namespace VodIdo

#endif  // CRASHWERK_UTIL_JS_CLASS_H_
