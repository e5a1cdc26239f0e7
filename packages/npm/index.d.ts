/** The absolute path of the std-streams program for this platform. */
export declare const path: string;
