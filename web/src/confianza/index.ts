// Shared by both windows: theme and fonts, the bridge and the error log.
import "./tema.css";
export * from "./puente";
export * from "./registro";
