// The object a hotkey event hands to its receiver.
class Hotkey {
}
